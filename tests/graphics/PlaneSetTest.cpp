/*
 * Tests for PlaneSet and RectPlaneSet, which load named planes from XML files in a temporary game
 * folder. Each test writes XML through the fixture and loads it into a set tied to the hub's
 * shared set cache. It then checks the planes found by name, the plane count and the HRESULT.
 * Images load through the hub's image cache with the fake loader, so tests can compare textures by
 * pointer and count loads. Files named by src are cached in hub.PlaneSets(), and that cache
 * persists across loads within one test unless ClearAll is called.
 */
#include "graphics/PlaneSet.h"

#include "resources/ResourceHub.h"
#include "tests/support/FakeImages.h"
#include "tests/support/TempFolder.h"
#include "xml/XmlNode.h"

#include <gtest/gtest.h>

namespace vorn2 {
namespace {

class PlaneSetTest : public ::testing::Test {
protected:
    // Both image files are written before the game folder is switched. Later loads resolve
    // relative names such as "p.xml" and "Tex/a.png" against that folder.
    void SetUp() override
    {
        folder.Write("Tex/a.png", "image a");
        folder.Write("Tex/b.png", "image b");
        SetGameFolder(folder.Path());
        hub.SetDevice(device.get());
        hub.Images().SetLoader(images.Loader());
    }
    // Puts the game folder back to the working directory so nothing after the test resolves paths
    // into the removed temporary folder.
    void TearDown() override { SetGameFolder("."); }

    // Wraps the body in an XML declaration and a Root element, so each test body holds only File
    // and Plane elements.
    void Write(const std::string& path, const std::string& body)
    {
        folder.Write(path, "<?xml version='1.0'?><Root>" + body + "</Root>");
    }

    tests::TempFolder folder;
    std::unique_ptr<NullGfxDevice> device = tests::MakeNullDevice();
    tests::FakeImages images; // its loader is used by the hub's thread until the hub is gone
    // Declared last, so it is destroyed first, before the fake images whose loader its thread uses
    // and the device it was given.
    ResourceHub hub;
};

TEST_F(PlaneSetTest, ReadsEveryNumberAndKeepsTheLastPlaneOfAName)
{
    Write("p.xml", "<File path='Tex/a.png'>"
                   "<Plane name='a' x='1' y='2' w='3' h='4'/>"
                   "<Plane name='m' x='10' y='0' w='-32' h='48' px='-5' py='7' a='0.25'/>"
                   "<Plane x='9' w='9' h='9'/>"
                   "<Plane name='a' x='5' y='6' w='7' h='8'/>"
                   "</File>");
    PlaneSet set(&hub.PlaneSets());
    ASSERT_EQ(set.LoadFile(device.get(), "p.xml", false), S_OK);
    // The nameless plane is dropped and the second "a" replaces the first, leaving only "a" and
    // "m".
    ASSERT_EQ(set.Planes().size(), 2u);

    TexPlane plane;
    // Find copies the named plane into plane; the values 5, 6, 7, 8 show that the later "a" won.
    set.Find(plane, "a");
    EXPECT_EQ(plane.x, 5);
    EXPECT_EQ(plane.y, 6);
    EXPECT_EQ(plane.w, 7);
    EXPECT_EQ(plane.h, 8);
    ASSERT_TRUE(plane.texture);
    EXPECT_EQ(plane.texture, hub.Images().Find("Tex/a.png").texture);

    set.Find(plane, "m");
    EXPECT_EQ(plane.x, 10);
    EXPECT_EQ(plane.w, -32); // mirrored: the rectangle stays 10..42
    EXPECT_EQ(plane.h, 48);
    EXPECT_EQ(plane.px, -5);
    EXPECT_EQ(plane.py, 7);
    EXPECT_FLOAT_EQ(plane.a, 0.25f);

    // An unknown name overwrites plane with an empty one: zero size and no texture, not the values
    // left from "m".
    set.Find(plane, "absent");
    EXPECT_EQ(plane.w, 0);
    EXPECT_EQ(plane.h, 0);
    EXPECT_FALSE(plane.texture);
}

TEST_F(PlaneSetTest, LoadResultsFollowTheFilesContent)
{
    struct Case {
        const char* name;
        const char* body;
        HRESULT result;
        size_t planes;
    };
    // Each case gives the HRESULT and plane count expected from both set kinds. E_POINTER marks an
    // empty path or an image that cannot be found; E_FAIL marks no named plane, no File element or
    // a src that cannot load. A failure part way through keeps the planes already read, but later
    // File elements add nothing.
    const Case cases[] = {
        {"empty path", "<File path=''><Plane name='a'/></File>", E_POINTER, 0},
        {"missing image keeps what came before", "<File path='Tex/a.png'><Plane name='a'/></File>"
                                                 "<File path='Tex/none.png'><Plane name='b'/></File>"
                                                 "<File path='Tex/b.png'><Plane name='c'/></File>",
         E_POINTER, 1},
        {"no File", "<Plane name='a'/>", E_FAIL, 0},
        {"only nameless planes", "<File path='Tex/a.png'><Plane x='1'/></File>", E_FAIL, 0},
        {"names are case-sensitive", "<File path='Tex/a.png'><Plane name='a'/><Plane name='A'/></File>", S_OK, 2},
        {"lower-case file is not a File", "<file path='Tex/a.png'><Plane name='a'/></file>", E_FAIL, 0},
        {"missing src stops the load", "<File path='Tex/a.png'><Plane name='a'/></File><File src='none.xml'/>"
                                       "<File path='Tex/b.png'><Plane name='b'/></File>",
         E_FAIL, 1},
    };
    for (const Case& c : cases) {
        Write("p.xml", c.body);
        // Clears the hub's caches so an earlier case's images and included files do not carry into
        // this one.
        hub.ClearAll();
        PlaneSet set(&hub.PlaneSets());
        EXPECT_EQ(set.LoadFile(device.get(), "p.xml", false), c.result) << c.name;
        EXPECT_EQ(set.Planes().size(), c.planes) << c.name;
        // RectPlaneSet reads the same file under the same rules and must agree on result and
        // count.
        RectPlaneSet rects(&hub.PlaneSets());
        EXPECT_EQ(rects.LoadFile(device.get(), "p.xml", false), c.result) << c.name;
        EXPECT_EQ(rects.Rects().size(), c.planes) << c.name;
    }
    PlaneSet set(&hub.PlaneSets());
    // A file that does not exist fails like one with no File element.
    EXPECT_EQ(set.LoadFile(device.get(), "missing.xml", false), E_FAIL);
}

TEST_F(PlaneSetTest, KeepAddsToTheSetAndOnlyNewNamesCount)
{
    Write("first.xml", "<File path='Tex/a.png'><Plane name='a' x='1'/><Plane name='b' x='1'/></File>");
    Write("again.xml", "<File path='Tex/b.png'><Plane name='a' x='2'/></File>");
    PlaneSet set(&hub.PlaneSets());
    ASSERT_EQ(set.LoadFile(device.get(), "first.xml", false), S_OK);
    // With keep true the earlier planes stay. again.xml only replaces "a", and a load that adds no
    // new name returns E_FAIL.
    EXPECT_EQ(set.LoadFile(device.get(), "again.xml", true), E_FAIL);
    TexPlane plane;
    set.Find(plane, "a");
    EXPECT_EQ(plane.x, 2); // replaced although the load failed
    EXPECT_EQ(set.Planes().size(), 2u);

    // Without keep the set is emptied first, so only again.xml's "a" remains and the load
    // succeeds.
    EXPECT_EQ(set.LoadFile(device.get(), "again.xml", false), S_OK);
    EXPECT_EQ(set.Planes().size(), 1u);
}

TEST_F(PlaneSetTest, SrcTakesEveryPlaneOfTheOtherFileThroughTheCache)
{
    Write("base.xml", "<File path='Tex/a.png'><Plane name='a' x='1' px='3'/><Plane name='b' x='2'/></File>");
    // The src File brings in every plane of base.xml. Its own path and Plane children go unused,
    // so "ignored" never appears, and the later File's "b" replaces base.xml's.
    Write("top.xml", "<File src='base.xml' path='Tex/b.png'><Plane name='ignored'/></File>"
                     "<File path='Tex/b.png'><Plane name='b' x='9'/></File>");
    PlaneSet set(&hub.PlaneSets());
    ASSERT_EQ(set.LoadFile(device.get(), "top.xml", false), S_OK);
    EXPECT_EQ(set.Planes().size(), 2u);
    TexPlane a;
    TexPlane b;
    set.Find(a, "a");
    set.Find(b, "b");
    EXPECT_EQ(a.px, 3);
    EXPECT_EQ(b.x, 9);
    EXPECT_EQ(a.texture, hub.Images().Find("Tex/a.png").texture);
    EXPECT_EQ(b.texture, hub.Images().Find("Tex/b.png").texture);

    RectPlaneSet rects(&hub.PlaneSets());
    ASSERT_EQ(rects.LoadFile(device.get(), "top.xml", false), S_OK);
    TexRect rect;
    rects.Find(rect, "a");
    EXPECT_EQ(rect.x, 1);
    EXPECT_EQ(rect.texture, a.texture); // source entries keep their texture

    // Both loads shared one cached copy of base.xml and one load of each image.
    EXPECT_TRUE(hub.PlaneSets().Find("base.xml"));
    // One load each of Tex/a.png and Tex/b.png across both sets and the included file.
    EXPECT_EQ(images.Loads(), 2);
}

TEST_F(PlaneSetTest, FilesThatIncludeThemselvesFail)
{
    Write("self.xml", "<File path='Tex/a.png'><Plane name='a'/></File><File src='self.xml'/>");
    Write("ring1.xml", "<File path='Tex/a.png'><Plane name='r1'/></File><File src='ring2.xml'/>");
    Write("ring2.xml", "<File path='Tex/b.png'><Plane name='r2'/></File><File src='ring3.xml'/>");
    Write("ring3.xml", "<File src='ring1.xml'/>");
    Write("outer.xml", "<File src='ring2.xml'/>");
    // Direct self-inclusion, each file of a three-file ring, and a file that only leads into the
    // ring all fail. None of them is left in the set cache.
    for (const char* path : {"self.xml", "ring1.xml", "ring2.xml", "outer.xml"}) {
        PlaneSet set(&hub.PlaneSets());
        EXPECT_EQ(set.LoadFile(device.get(), path, false), E_FAIL) << path;
        EXPECT_FALSE(hub.PlaneSets().Get(path)) << path;
        RectPlaneSet rects(&hub.PlaneSets());
        EXPECT_EQ(rects.LoadFile(device.get(), path, false), E_FAIL) << path;
    }

    // A file named twice without a cycle is fine.
    Write("twice.xml", "<File src='base.xml'/><File src='base.xml'/><File path='Tex/a.png'><Plane name='t'/></File>");
    // Written after twice.xml but before any load, which is all the load needs.
    Write("base.xml", "<File path='Tex/a.png'><Plane name='a'/></File>");
    PlaneSet set(&hub.PlaneSets());
    EXPECT_EQ(set.LoadFile(device.get(), "twice.xml", false), S_OK);
    // "a" comes from base.xml and "t" from the last File; the second include adds nothing new but
    // does not fail.
    EXPECT_EQ(set.Planes().size(), 2u);
}

} // namespace
} // namespace vorn2
