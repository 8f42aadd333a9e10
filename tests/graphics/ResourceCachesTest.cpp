/*
 * Tests the image, plane-set and model caches reached through a ResourceHub, using a temporary
 * game folder and a fake image loader that counts loads and records which threads loaded. Each
 * cache loads an entry once per key and hands out shared references. Clear drops the cache's own
 * references while holders keep theirs, and failed loads are not remembered, so they are tried
 * again. Push queues a preload that a loader thread completes, and plane sets and models get their
 * images through the image cache. PolyCache gives each name a stable id, counting from 1, that
 * survives Clear and agrees across threads.
 */
#include "graphics/ImageCache.h"
#include "graphics/PlaneSetCache.h"
#include "graphics/PolyCache.h"
#include "resources/ResourceHub.h"

#include "tests/support/FakeImages.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

namespace vorn2 {
namespace {

class ResourceCachesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Writes one image and a plane set placing plane 'a' at x 3 on it, plus two models with
        // tops at 5 and 1. It then points the game folder at the temporary folder and gives the
        // hub the null device and the fake loader.
        folder.Write("Tex/a.png", "image");
        folder.Write("Tex/p.xml", "<R><File path='Tex/a.png'><Plane name='a' x='3'/></File></R>");
        WriteModel("tree", 5);
        WriteModel("rock", 1);
        SetGameFolder(folder.Path());
        hub.SetDevice(device.get());
        hub.Images().SetLoader(images.Loader());
    }
    // Points the game folder back at the current directory so later tests do not read from this
    // fixture's folder.
    void TearDown() override { SetGameFolder("."); }

    // A textured one-fan model whose top is at height z.
    void WriteModel(const std::string& name, int z)
    {
        // The fan's third vertex sits at height z, so the loaded model's Top() is z: 5 for tree
        // and 1 for rock.
        const std::string top = std::to_string(z);
        folder.Write("Poly/" + name + ".xml", "<M tex='Tex/a.png'><Poly type='fan'>"
                                              "<V x='0' y='0' z='0'/><V x='1' y='0' z='0'/><V x='0' y='1' z='" +
                                                  top + "'/></Poly></M>");
    }

    template <typename Found>
    bool Await(Found found)
    {
        // Checks found once a millisecond for up to 2000 tries, about two seconds, and gives false
        // if the preload never shows up.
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
    // Declared last, so it is destroyed first, before the loader and device it uses, because
    // members are destroyed in reverse order.
    ResourceHub hub;
};

TEST_F(ResourceCachesTest, ImagesLoadOncePerNameUntilCleared)
{
    ImageCache& cache = hub.Images();
    // Get loads on a miss. The fake image is 64x64, and the rect covers all of it from 0,0.
    TexRect first = cache.Get("Tex/a.png");
    ASSERT_TRUE(first.texture);
    EXPECT_EQ(first.x, 0);
    EXPECT_EQ(first.y, 0);
    EXPECT_EQ(first.w, 64);
    EXPECT_EQ(first.h, 64);
    EXPECT_EQ(cache.Get("Tex/a.png").texture, first.texture);
    // Load returns false for a name that is already cached, and the load count stays at 1.
    EXPECT_FALSE(cache.Load("Tex/a.png"));
    EXPECT_EQ(images.Loads(), 1);

    cache.Clear();
    EXPECT_FALSE(cache.Find("Tex/a.png").texture);
    // After Clear, Get goes to the loader again and returns a different texture.
    TexRect second = cache.Get("Tex/a.png");
    EXPECT_NE(second.texture, first.texture);
    EXPECT_EQ(images.Loads(), 2);
    EXPECT_EQ(first.texture.use_count(), 1); // the holder's copy outlived the clear
}

TEST_F(ResourceCachesTest, ImagesThatDoNotLoadGiveZerosAndAreTriedAgain)
{
    ImageCache& cache = hub.Images();
    // Each of these names reaches the loader and fails, giving a null texture and a zero size.
    // Because failures are not cached, asking for the missing name again costs a fourth load.
    for (const char* name : {"Tex/missing.png", "../a.png", "/etc/hosts"}) {
        TexRect image = cache.Get(name);
        EXPECT_FALSE(image.texture) << name;
        EXPECT_EQ(image.w, 0) << name;
        EXPECT_EQ(image.h, 0) << name;
    }
    EXPECT_EQ(images.Loads(), 3);
    EXPECT_FALSE(cache.Get("").texture);
    EXPECT_EQ(images.Loads(), 3); // the empty name never reaches the loader
    cache.Get("Tex/missing.png");
    EXPECT_EQ(images.Loads(), 4);

    // Once the file exists, the same name loads, since the earlier failure was not remembered.
    folder.Write("Tex/missing.png", "now here");
    EXPECT_TRUE(cache.Get("Tex/missing.png").texture);

    // A cache that lacks either the loader or the device returns an empty rect.
    ImageCache noLoader;
    noLoader.SetDevice(device.get());
    EXPECT_FALSE(noLoader.Get("Tex/a.png").texture);
    ImageCache noDevice;
    noDevice.SetLoader(images.Loader());
    EXPECT_FALSE(noDevice.Get("Tex/a.png").texture);
}

TEST_F(ResourceCachesTest, PreloadsRunOnTheLoaderThreads)
{
    // Push returns at once, so Await waits for the loader thread to fill in the entry.
    hub.Images().Push("Tex/a.png");
    ASSERT_TRUE(Await([&] { return hub.Images().Find("Tex/a.png").texture != nullptr; }));
    auto threads = images.Threads();
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_NE(*threads.begin(), std::this_thread::get_id());

    // The plane set's image was already cached by the preload above, so the load count stays at 1.
    hub.PlaneSets().Push("Tex/p.xml");
    ASSERT_TRUE(Await([&] { return bool(hub.PlaneSets().Find("Tex/p.xml")); }));
    EXPECT_EQ(images.Loads(), 1); // the preloaded image served the plane set
    hub.Images().Get("Tex/a.png");
    EXPECT_EQ(images.Loads(), 1);
}

TEST_F(ResourceCachesTest, PlaneSetsLoadOncePerPathAndOutliveAClear)
{
    PlaneSetCache& cache = hub.PlaneSets();
    RefPtr<SharedPlaneSet> first = cache.Get("Tex/p.xml");
    ASSERT_TRUE(first);
    // Rewriting the file with x 4 does not touch the cached entry, and Get keeps returning the
    // same object.
    folder.Write("Tex/p.xml", "<R><File path='Tex/a.png'><Plane name='a' x='4'/></File></R>");
    EXPECT_EQ(cache.Get("Tex/p.xml"), first);
    EXPECT_FALSE(cache.Load("Tex/p.xml"));

    EXPECT_FALSE(cache.Get(""));
    EXPECT_FALSE(cache.Get("Tex/missing.xml"));
    EXPECT_FALSE(cache.Find("Tex/missing.xml"));

    // After Clear, first still holds its set: plane a keeps x 3 and its texture, and a count of 1
    // shows that only this holder remains. The next Get reads the rewritten file.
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

TEST_F(ResourceCachesTest, ModelIdsStayWithTheirNamesAndModelsLoadOnceUntilCleared)
{
    PolyCache& cache = hub.Polys();
    // Ids are handed out from 1 in the order names are first asked for, and the same name always
    // gets the same id.
    EXPECT_EQ(cache.GetId("tree"), 1);
    EXPECT_EQ(cache.GetId("rock"), 2);
    EXPECT_EQ(cache.GetId("tree"), 1);

    RefPtr<PolyModel> tree = cache.Get(1);
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->Top(), 5.0f);
    EXPECT_TRUE(tree->Texture());
    EXPECT_EQ(tree->Texture(), hub.Images().Find("Tex/a.png").texture); // through the image cache
    // Loading from the xml wrote Poly/tree.poly. The xml is then rewritten with top 7 and the
    // .poly removed, yet the cached model with top 5 is still returned.
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "Poly" / "tree.poly"));
    WriteModel("tree", 7);
    std::filesystem::remove(folder.Path() / "Poly" / "tree.poly");
    EXPECT_EQ(cache.Get(1), tree);
    EXPECT_EQ(cache.GetByName("tree"), tree);
    EXPECT_FALSE(cache.Load("tree"));
    EXPECT_EQ(cache.GetByName("rock")->Top(), 1.0f);

    cache.Clear();
    EXPECT_FALSE(cache.Find(1));
    EXPECT_EQ(tree->RefCount(), 1); // the holder's reference outlived the clear
    EXPECT_EQ(tree->Top(), 5.0f);
    // Clear keeps the id table, so tree is still 1, a reload reads top 7, and the next new name
    // gets 3.
    EXPECT_EQ(cache.GetId("tree"), 1);
    RefPtr<PolyModel> again = cache.Get(1);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Top(), 7.0f);
    EXPECT_EQ(cache.GetId("bush"), 3); // ids go on after a clear
}

TEST_F(ResourceCachesTest, ModelsThatDoNotLoadGiveNullAndAreTriedAgain)
{
    PolyCache& cache = hub.Polys();
    // Before any GetId call no name has an id, so every id, including 0 and negative ones, gives
    // null.
    for (int id : {0, -1, 1, 99})
        EXPECT_FALSE(cache.Get(id)) << id; // no name has these ids yet
    EXPECT_FALSE(cache.LoadById(1));

    EXPECT_FALSE(cache.GetByName("bush"));
    const int32_t bush = cache.GetId("bush");
    EXPECT_EQ(bush, 1); // a name gets its id even when its model does not load
    WriteModel("bush", 2);
    RefPtr<PolyModel> model = cache.Get(bush);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->Top(), 2.0f);

    folder.Write("Poly/broken.xml", "<M><V x='1'/></M>"); // no part
    EXPECT_FALSE(cache.GetByName("broken"));
    EXPECT_FALSE(cache.GetByName(""));
}

TEST_F(ResourceCachesTest, ModelPreloadsRunOnTheLoaderThread)
{
    // Preloading by name shares the id table, so GetId gives the same id the preload uses, 1 here.
    hub.Polys().Push("tree");
    const int32_t tree = hub.Polys().GetId("tree");
    ASSERT_TRUE(Await([&] { return bool(hub.Polys().Find(tree)); }));
    auto threads = images.Threads(); // the model's texture was loaded with it
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_NE(*threads.begin(), std::this_thread::get_id());
    EXPECT_EQ(hub.Polys().GetId("tree"), 1);
}

TEST_F(ResourceCachesTest, ModelIdsAgreeAcrossThreads)
{
    std::vector<std::string> names;
    for (int i = 0; i < 64; ++i)
        names.push_back("m" + std::to_string(i));
    constexpr int Threads = 4;
    // seen[t][i] holds thread t's id for names[i].
    std::vector<std::vector<int32_t>> seen(Threads, std::vector<int32_t>(names.size()));
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&, t] {
            std::vector<size_t> order(names.size());
            for (size_t i = 0; i < order.size(); ++i)
                order[i] = i;
            // Each thread asks for the names in its own order, shuffled with seed t, so that first
            // assignments race between threads.
            std::shuffle(order.begin(), order.end(), std::mt19937(t));
            for (size_t i : order)
                seen[t][i] = hub.Polys().GetId(names[i]);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Every thread must see the same ids, and the 64 sorted ids must be exactly 1 to 64, with no
    // gaps or duplicates.
    std::vector<int32_t> ids = seen[0];
    for (int t = 1; t < Threads; ++t)
        EXPECT_EQ(seen[t], ids);
    std::sort(ids.begin(), ids.end());
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(ids[i], static_cast<int32_t>(i + 1));
}

} // namespace
} // namespace vorn2
