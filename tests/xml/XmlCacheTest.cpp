#include "xml/XmlCache.h"

#include "platform/DataPath.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace vorn2 {
namespace {

class XmlCacheTest : public ::testing::Test {
protected:
    void SetUp() override { SetGameFolder(folder.Path()); }
    void TearDown() override { SetGameFolder("."); }

    std::string RootValue(const XmlNode& root) { return root.GetAttr("v"); }

    // Waits (bounded) until the cache's thread has entered the path.
    XmlNode AwaitCached(XmlCache& cache, const std::string& path)
    {
        for (int i = 0; i < 2000; ++i) {
            XmlNode root = cache.Find(path);
            if (!root.IsEmpty())
                return root;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return XmlNode();
    }

    tests::TempFolder folder;
};

TEST_F(XmlCacheTest, ParsesEachPathOnceUntilCleared)
{
    folder.Write("Event/a.xml", "<r v='1'/>");
    XmlCache cache;
    XmlNode first = cache.Get("Event/a.xml");
    EXPECT_EQ(RootValue(first), "1");

    folder.Write("Event/a.xml", "<r v='2'/>");
    EXPECT_EQ(RootValue(cache.Get("Event/a.xml")), "1");
    EXPECT_FALSE(cache.Load("Event/a.xml"));
    // Another spelling of the same file is another entry.
    EXPECT_EQ(RootValue(cache.Get("event/A.xml")), "2");

    cache.Clear();
    EXPECT_TRUE(cache.Find("Event/a.xml").IsEmpty());
    EXPECT_EQ(RootValue(cache.Get("Event/a.xml")), "2");
    // A root handed out before the clear still reads its own document.
    EXPECT_EQ(RootValue(first), "1");
}

TEST_F(XmlCacheTest, FailedLoadsAreNotCached)
{
    folder.Write("Event/bad.xml", "<r v='1'>");
    XmlCache cache;
    for (const char* path : {"", "Event/missing.xml", "Event/bad.xml", "../outside.xml"}) {
        EXPECT_TRUE(cache.Get(path).IsEmpty()) << path;
        EXPECT_FALSE(cache.Load(path)) << path;
        EXPECT_TRUE(cache.Find(path).IsEmpty()) << path;
    }
    folder.Write("Event/missing.xml", "<r v='3'/>");
    EXPECT_EQ(RootValue(cache.Get("Event/missing.xml")), "3");
}

TEST_F(XmlCacheTest, PreloadsRunOnTheCachesThreadAndSkipCachedPaths)
{
    folder.Write("Event/pre.xml", "<r v='1'/>");
    folder.Write("Event/held.xml", "<r v='1'/>");
    XmlCache cache;
    EXPECT_EQ(RootValue(cache.Get("Event/held.xml")), "1");
    folder.Write("Event/held.xml", "<r v='2'/>");

    cache.Push("Event/held.xml");
    cache.Push("Event/pre.xml");
    EXPECT_EQ(RootValue(AwaitCached(cache, "Event/pre.xml")), "1");
    // Requests are served in order, so the cached path was passed over first.
    EXPECT_EQ(RootValue(cache.Find("Event/held.xml")), "1");

    // A folder where a file belongs fails on the loader thread like a missing
    // file, and the thread goes on with the next request.
    folder.Write("Event/after.xml", "<r v='4'/>");
    cache.Push("Event");
    cache.Push("Event/after.xml");
    EXPECT_EQ(RootValue(AwaitCached(cache, "Event/after.xml")), "4");
    EXPECT_TRUE(cache.Find("Event").IsEmpty());
}

} // namespace
} // namespace vorn2
