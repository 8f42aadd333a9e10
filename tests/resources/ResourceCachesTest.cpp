/*
 * Tests the image and plane-set caches of a ResourceHub. Each name loads once and is shared until
 * Clear. Failed loads are tried again on the next request. Push preloads run on the loader's own
 * thread, and objects handed out before a Clear stay usable. The fixture writes one image and one
 * plane set using it into a temporary game folder. It gives the hub the null device and the fake
 * image loader, whose Loads and Threads counters expose every real load.
 */
#include "resources/ImageCache.h"
#include "resources/PlaneSetCache.h"
#include "resources/ResourceHub.h"

#include "tests/support/FakeImages.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace vorn2 {
namespace {

class ResourceCachesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.Write("Tex/a.png", "image");
        folder.Write("Tex/p.xml", "<R><File path='Tex/a.png'><Plane name='a' x='3'/></File></R>");
        SetGameFolder(folder.Path());
        hub.SetDevice(device.get());
        hub.Images().SetLoader(images.Loader());
    }
    void TearDown() override { SetGameFolder("."); }

    // Polls once per millisecond, up to 2000 times, because preloads finish on another thread at
    // an unknown time.
    template <typename Found>
    bool Await(Found found)
    {
        for (int i = 0; i < 2000; ++i) {
            if (found())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    tests::TempFolder folder;
    std::unique_ptr<NullGfxDevice> device = tests::MakeNullDevice();
    tests::FakeImages images; // its loader is used by the hub's thread until the hub is gone
    ResourceHub hub;
};

TEST_F(ResourceCachesTest, ImagesLoadOncePerNameUntilCleared)
{
    ImageCache& cache = hub.Images();
    TexRect first = cache.Get("Tex/a.png");
    ASSERT_TRUE(first.texture);
    EXPECT_EQ(first.x, 0);
    EXPECT_EQ(first.y, 0);
    // The file holds only the bytes "image", so the 64 x 64 comes from the fake loader.
    EXPECT_EQ(first.w, 64);
    EXPECT_EQ(first.h, 64);
    EXPECT_EQ(cache.Get("Tex/a.png").texture, first.texture);
    // Load returns false for a name already cached and does not load it again, as the count of 1
    // shows.
    EXPECT_FALSE(cache.Load("Tex/a.png"));
    EXPECT_EQ(images.Loads(), 1);

    cache.Clear();
    EXPECT_FALSE(cache.Find("Tex/a.png").texture);
    TexRect second = cache.Get("Tex/a.png");
    EXPECT_NE(second.texture, first.texture);
    EXPECT_EQ(images.Loads(), 2);
    // Clear drops only the cache's reference, and first.texture is now the sole owner.
    EXPECT_EQ(first.texture.use_count(), 1); // the holder's copy outlived the clear
}

TEST_F(ResourceCachesTest, ImagesThatDoNotLoadGiveZerosAndAreTriedAgain)
{
    ImageCache& cache = hub.Images();
    // A missing file, a name climbing out of the folder and an absolute path each reach the
    // loader, fail, and give zero sizes.
    for (const char* name : {"Tex/missing.png", "../a.png", "/etc/hosts"}) {
        TexRect image = cache.Get(name);
        EXPECT_FALSE(image.texture) << name;
        EXPECT_EQ(image.w, 0) << name;
        EXPECT_EQ(image.h, 0) << name;
    }
    EXPECT_EQ(images.Loads(), 3);
    EXPECT_FALSE(cache.Get("").texture);
    EXPECT_EQ(images.Loads(), 3); // the empty name never reaches the loader
    // A failure is not cached, so the same missing name calls the loader again.
    cache.Get("Tex/missing.png");
    EXPECT_EQ(images.Loads(), 4);

    folder.Write("Tex/missing.png", "now here");
    EXPECT_TRUE(cache.Get("Tex/missing.png").texture);

    // A cache without a loader or without a device returns no texture.
    ImageCache noLoader;
    noLoader.SetDevice(device.get());
    EXPECT_FALSE(noLoader.Get("Tex/a.png").texture);
    ImageCache noDevice;
    noDevice.SetLoader(images.Loader());
    EXPECT_FALSE(noDevice.Get("Tex/a.png").texture);
}

TEST_F(ResourceCachesTest, PreloadsRunOnTheLoaderThreads)
{
    hub.Images().Push("Tex/a.png");
    ASSERT_TRUE(Await([&] { return hub.Images().Find("Tex/a.png").texture != nullptr; }));
    auto threads = images.Threads();
    ASSERT_EQ(threads.size(), 1u);
    // The one loading thread is not the test's thread.
    EXPECT_NE(*threads.begin(), std::this_thread::get_id());

    hub.PlaneSets().Push("Tex/p.xml");
    ASSERT_TRUE(Await([&] { return bool(hub.PlaneSets().Find("Tex/p.xml")); }));
    // The plane set took its image from the cache rather than loading it again.
    EXPECT_EQ(images.Loads(), 1); // the preloaded image served the plane set
    hub.Images().Get("Tex/a.png");
    EXPECT_EQ(images.Loads(), 1);
}

TEST_F(ResourceCachesTest, PlaneSetsLoadOncePerPathAndOutliveAClear)
{
    PlaneSetCache& cache = hub.PlaneSets();
    RefPtr<SharedPlaneSet> first = cache.Get("Tex/p.xml");
    ASSERT_TRUE(first);
    // Rewriting the source does not touch the cached set, because Get keeps returning the first
    // one.
    folder.Write("Tex/p.xml", "<R><File path='Tex/a.png'><Plane name='a' x='4'/></File></R>");
    EXPECT_EQ(cache.Get("Tex/p.xml"), first);
    EXPECT_FALSE(cache.Load("Tex/p.xml"));

    EXPECT_FALSE(cache.Get(""));
    EXPECT_FALSE(cache.Get("Tex/missing.xml"));
    EXPECT_FALSE(cache.Find("Tex/missing.xml"));

    // After Clear the first set still answers and is held only here, with RefCount 1. The next Get
    // reads the rewritten file, so x is 4 instead of 3.
    cache.Clear();
    EXPECT_FALSE(cache.Find("Tex/p.xml"));
    TexPlane plane;
    first->Find(plane, "a");
    EXPECT_EQ(plane.x, 3);
    EXPECT_TRUE(plane.texture);
    EXPECT_EQ(first->RefCount(), 1);

    RefPtr<SharedPlaneSet> second = cache.Get("Tex/p.xml");
    ASSERT_TRUE(second);
    second->Find(plane, "a");
    EXPECT_EQ(plane.x, 4);
}

} // namespace
} // namespace vorn2
