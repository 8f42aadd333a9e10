/*
 * Tests ResolveDataPath against a temporary game folder. Requests in any case, with either slash,
 * with "." and "..", or in CP932 must land on the existing files, while escapes and absolute paths
 * are refused. Missing components keep their spelling, and several threads can resolve at once.
 * SetUp writes the files and points the game folder at them; TearDown points it back at ".".
 */
#include "platform/DataPath.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace vorn2 {
namespace {

namespace fs = std::filesystem;

class DataPathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.Write("System/WindowDefine.xml", "<r/>");
        folder.Write("Data/Item.xml", "<r/>");
        folder.Write("Save/.keep", "");
        // UTF-8 on disk: "データ/表.xml"; 表 is 0x95 0x5C in CP932.
        folder.Write("\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF/\xE8\xA1\xA8.xml", "<r/>");
        // Every request in these tests resolves relative to this folder.
        SetGameFolder(folder.Path());
    }
    void TearDown() override { SetGameFolder("."); }

    // Returns the resolved path and reports a refusal as a test failure.
    fs::path Resolve(const char* path)
    {
        fs::path resolved;
        EXPECT_TRUE(ResolveDataPath(path, resolved)) << path;
        return resolved;
    }

    tests::TempFolder folder;
};

TEST_F(DataPathTest, ExistingComponentsMatchWhateverTheirCase)
{
    // Separators may be either slash and may repeat; "." is dropped and ".." steps back inside the
    // game folder. The last request, given in CP932 bytes, matches the UTF-8 names written in
    // SetUp.
    const std::pair<const char*, const char*> cases[] = {
        {"System/WindowDefine.xml", "System/WindowDefine.xml"},
        {"system/windowdefine.XML", "System/WindowDefine.xml"},
        {"SYSTEM\\WindowDefine.xml", "System/WindowDefine.xml"},
        {"./Data//item.xml", "Data/Item.xml"},
        {"Data\\..\\system/WindowDefine.xml", "System/WindowDefine.xml"},
        {"\x83\x66\x81\x5B\x83\x5E\\\x95\x5C.xml", "\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF/\xE8\xA1\xA8.xml"},
    };
    for (const auto& [path, expected] : cases) {
        fs::path resolved = Resolve(path);
        EXPECT_EQ(resolved, folder.Path() / expected) << path;
        EXPECT_TRUE(fs::exists(resolved)) << path;
    }
}

TEST_F(DataPathTest, EscapesAndAbsolutePathsAreRefused)
{
    // A refused path leaves the output argument as it was. "Data/.." is refused too, although it
    // stays inside, because it names the game folder itself.
    for (const char* path : {"", "/etc/passwd", "\\etc\\passwd", "C:\\Windows\\win.ini", "c:/x", "..\\outside.xml",
                             "Data/../../outside.xml", "Data/..", "ab\x81"}) {
        fs::path resolved = "untouched";
        EXPECT_FALSE(ResolveDataPath(path, resolved)) << path;
        EXPECT_EQ(resolved, "untouched") << path;
    }
}

TEST_F(DataPathTest, MissingComponentsKeepTheirSpellingUntilTheyExist)
{
    // "save" meets the existing "Save", but File01.Dat does not exist yet, so it keeps the
    // spelling asked for.
    EXPECT_EQ(Resolve("save/File01.Dat"), folder.Path() / "Save/File01.Dat");
    EXPECT_EQ(Resolve("NewFolder\\Sub/x.dat"), folder.Path() / "NewFolder/Sub/x.dat");

    // Once written under another spelling, the same request finds the file.
    folder.Write("Save/FILE02.DAT", "data");
    EXPECT_EQ(Resolve("save/file02.dat"), folder.Path() / "Save/FILE02.DAT");
    folder.Write("Save/file03.dat", "");
    // Matching works both ways: a mixed-case request also finds a lower-case file.
    EXPECT_EQ(Resolve("Save/File03.Dat"), folder.Path() / "Save/file03.dat");
}

TEST_F(DataPathTest, ThreadsResolveConcurrently)
{
    std::vector<std::thread> threads;
    // One counter per thread, so no two threads ever write the same element.
    std::vector<int> mismatches(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                fs::path resolved;
                const char* path = (i % 2) ? "system/windowdefine.xml" : "DATA/ITEM.XML";
                const char* expected = (i % 2) ? "System/WindowDefine.xml" : "Data/Item.xml";
                if (!ResolveDataPath(path, resolved) || resolved != folder.Path() / expected)
                    ++mismatches[static_cast<size_t>(t)];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

} // namespace
} // namespace vorn2
