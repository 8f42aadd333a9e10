/*
 * Tests HubCanvasResources, through which a Canvas looks up system planes, images, skill and level
 * planes, the maximum skill level and character definitions in a loaded ResourceHub. The fixture
 * writes startup data, a skill file and one character into a temporary game folder. It then loads
 * the hub on a null device with fake images, sets a -0.5 pixel adjust and installs the resources
 * for the canvas. TearDown restores each of these globals. The drawing test reads the recorded
 * vertices back as pixel boxes to check placement, mirroring and fitting.
 */
#include "resources/HubCanvasResources.h"

#include "graphics/CharaDef.h"
#include "platform/DataPath.h"
#include "resources/ResourceHub.h"
#include "roster/MemberGrowth.h"
#include "tests/support/FakeImages.h"
#include "tests/support/StartupData.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace vorn2 {
namespace {

// Level planes exist only for levels 1 and 4. The single skill's type names the one base plane,
// and everything sits on System.png, so both skill planes share a texture.
const char* const SkillFile = "<Skill><File path='Tex/System/System.png'/>"
                              "<LevelPlane lev='1' x='0' y='40' w='8' h='10'/>"
                              "<LevelPlane lev='4' x='8' y='40' w='6' h='10'/>"
                              "<BasePlane name='fire' x='0' y='0' w='32' h='32'/>"
                              "<Skill name='blaze' type='fire' x='32' y='0' w='24' h='24'/></Skill>";

// The image: one 32 x 48 body, standing 4 pixels right of the anchor; the
// second facing range is the first one mirrored.
const char* const CharaFile = "<Chara size='32' hight='48'><File path='Tex/Chara/man.png'>"
                              "<Plane name='body' x='0' y='0' w='32' h='48'/></File>"
                              "<Action name='image'>"
                              "<Direction min='0' max='1'><Time min='0' max='10'><Plane name='body' px='4'/></Time>"
                              "</Direction><Direction rev='0.5' min='1' max='2'/></Action></Chara>";

// A drawn quad's extent in back-buffer pixels. firstCornerX keeps the x of vertex 0, which
// separates a mirrored draw (first corner on the right edge) from an unmirrored one with the same
// box.
struct Box {
    float left, top, right, bottom;
    float firstCornerX; // where texel column x of the plane lands
};

// The pixels a canvas draw on the 640 x 480 back buffer covers (pixel offset -0.5).
Box PixelBox(const NullGfxDraw& draw)
{
    // The recorded matrix is copied into a Matrix so that its TransformCoord can be used.
    Matrix world;
    std::memcpy(world.m, draw.world.m, sizeof world.m);
    Box box{1e9f, 1e9f, -1e9f, -1e9f, 0.0f};
    // The vertex buffer is raw bytes. The count is its size divided by one GfxVertexPosUv, and
    // each vertex is memcpy'd out rather than cast, which avoids misaligned reads.
    for (size_t i = 0; i < draw.vertices.size() / sizeof(GfxVertexPosUv); ++i) {
        GfxVertexPosUv v;
        std::memcpy(&v, draw.vertices.data() + i * sizeof v, sizeof v);
        Vec3 unit = world.TransformCoord({v.x, v.y, v.z});
        // The transform gives fractions of the 640 x 480 buffer. Adding 0.5 undoes the -0.5
        // adjust, so a vertex that scales to 29.5 lands on pixel 30.
        float x = unit.x * 640.0f + 0.5f;
        float y = unit.y * 480.0f + 0.5f;
        if (i == 0)
            box.firstCornerX = x;
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x);
        box.bottom = std::max(box.bottom, y);
    }
    return box;
}

class HubCanvasResourcesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Points the hub's loads at the temporary folder before anything is read.
        SetGameFolder(folder.Path());
        tests::WriteStartupData(folder);
        folder.Write("Data/Skill.xml", SkillFile);
        folder.Write("Tex/Chara/man.png", "image");
        folder.Write("Tex/Chara/man.xml", CharaFile);
        // The loader is set before Load so that every image Load reads goes through the fake,
        // which gives textures without real files.
        hub.Images().SetLoader(images.Loader());
        ASSERT_EQ(hub.Load(device.get()), S_OK);
        // The old adjust is kept so that TearDown can put it back.
        previousAdjust = SetPixelAdjust(-0.5f);
        SetCanvasResources(&resources);
    }
    void TearDown() override
    {
        // Steps run in reverse of SetUp. The canvas stops pointing at resources before the members
        // it refers to are destroyed.
        SetCanvasResources(nullptr);
        SetPixelAdjust(previousAdjust);
        // Undoes the test that raises the level to 6. The first test shows 4 is the value this
        // fixture loads with.
        SetMaxSkillLevel(4);
        SetGameFolder(".");
    }

    tests::TempFolder folder;
    std::unique_ptr<NullGfxDevice> device = tests::MakeNullDevice();
    tests::FakeImages images; // used by the hub's threads until the hub is gone
    // Declared after images so that it is destroyed before them.
    ResourceHub hub;
    // Holds a reference to hub, so it must be declared after hub and destroyed before it.
    HubCanvasResources resources{hub};
    float previousAdjust = 0.0f;
};

TEST_F(HubCanvasResourcesTest, AnswersFromTheLoadedHub)
{
    TexRect cursor = resources.FindSystemPlane("cursor");
    // Comparing vectors prints all four fields on a failure.
    EXPECT_EQ((std::vector<int>{cursor.x, cursor.y, cursor.w, cursor.h}), (std::vector<int>{1, 2, 32, 32}));
    EXPECT_TRUE(cursor.texture);
    EXPECT_FALSE(resources.FindSystemPlane("absent").texture);

    TexRect image = resources.FindImage("Tex/System/System.png");
    EXPECT_EQ(image.w, 64);
    EXPECT_EQ(image.h, 64);
    EXPECT_EQ(image.texture, hub.Images().Find("Tex/System/System.png").texture);
    TexRect missing = resources.FindImage("Tex/System/Clear.png");
    EXPECT_FALSE(missing.texture);
    EXPECT_EQ(missing.w, 0);

    TexRect base;
    TexRect icon;
    // Gives the id that blaze has in the skill name table. blaze + 100 is an id that has no skill.
    int blaze = hub.Skills().Names().FindOrAdd("blaze");
    ASSERT_TRUE(resources.FindSkillPlanes(blaze, base, icon));
    EXPECT_EQ((std::vector<int>{base.x, base.y, base.w, base.h}), (std::vector<int>{0, 0, 32, 32}));
    EXPECT_EQ((std::vector<int>{icon.x, icon.y, icon.w, icon.h}), (std::vector<int>{32, 0, 24, 24}));
    EXPECT_TRUE(base.texture);
    EXPECT_EQ(base.texture, icon.texture);
    EXPECT_FALSE(resources.FindSkillPlanes(blaze + 100, base, icon));
    // Level 4 has its own 6-wide plane. Level 2 was never defined, so it gets an empty texture.
    EXPECT_EQ(resources.FindLevelPlane(4).w, 6);
    EXPECT_FALSE(resources.FindLevelPlane(2).texture);

    EXPECT_EQ(resources.MaxSkillLevel(), 4);
    // The setting is global and shows through the resources at once.
    ASSERT_TRUE(SetMaxSkillLevel(6));
    EXPECT_EQ(resources.MaxSkillLevel(), 6);

    RefPtr<CharaDef> man;
    ASSERT_TRUE(resources.FindCharaDef("man", man));
    EXPECT_FLOAT_EQ(man->Hight(), 48.0f);
    EXPECT_FALSE(resources.FindCharaDef("nobody", man));
    // A failed lookup also clears the out value.
    EXPECT_FALSE(man);
}

TEST_F(HubCanvasResourcesTest, CharactersStandInTheirRectanglesMirroredAndFitted)
{
    // The expected boxes follow from the 32 x 48 body. Unfitted in 0,0,100,200, it centres on x
    // 50, giving 50 - 16 - 4 = 30 to 62, with its feet on y 200. Fitting only scales down: 16 x 96
    // gives scale 0.5, a 16 x 24 body centred on 8 with its offset halved to 2, so -2 to 14. The
    // 81 x 100 rect holds the body whole, so it stays unscaled around the integer midpoint 50.
    struct Case {
        const char* name;
        Rect rect;
        bool fit;
        Box expected;
    };
    // The still image faces 1.25: the mirrored range, its offset 4 to the left.
    const Case cases[] = {
        {"unfitted on the bottom middle", {0, 0, 100, 200}, false, {30, 152, 62, 200, 62}},
        {"narrow: the width decides", {0, 0, 16, 96}, true, {-2, 72, 14, 96, 14}},
        {"low: the height decides", {0, 0, 64, 24}, true, {22, 0, 38, 24, 38}},
        {"large enough: unscaled", {10, 10, 91, 110}, true, {30, 62, 62, 110, 62}},
    };
    Canvas canvas;
    // Draws need an open back buffer, which End closes at the end of the test.
    ASSERT_EQ(canvas.BeginBackBuffer(device.get()), S_OK);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Records are cleared per case so that Draws()[0] is this case's only quad.
        device->ClearRecords();
        ASSERT_EQ(canvas.DrawCharaFitted("man", c.rect, c.fit), S_OK);
        ASSERT_EQ(device->Draws().size(), 1u);
        Box box = PixelBox(device->Draws()[0]);
        EXPECT_NEAR(box.left, c.expected.left, 1e-3);
        EXPECT_NEAR(box.top, c.expected.top, 1e-3);
        EXPECT_NEAR(box.right, c.expected.right, 1e-3);
        EXPECT_NEAR(box.bottom, c.expected.bottom, 1e-3);
        EXPECT_NEAR(box.firstCornerX, c.expected.firstCornerX, 1e-3);
    }

    // The unmirrored range by its action, angle and time.
    RefPtr<CharaDef> man;
    ASSERT_TRUE(hub.GetCharaDef("man", man));
    device->ClearRecords();
    // Angle 0.5 falls in the first, unmirrored range and time 3 falls in 0..10. From anchor x 100,
    // minus half the width 16, plus the offset 4, the box runs 88 to 120, with its first corner on
    // the left.
    ASSERT_EQ(canvas.DrawCharaAction(man.Get(), 100, 100, "image", 0.5f, 3, nullptr, 1.0f), S_OK);
    ASSERT_EQ(device->Draws().size(), 1u);
    Box box = PixelBox(device->Draws()[0]);
    EXPECT_NEAR(box.left, 88.0f, 1e-3);
    EXPECT_NEAR(box.right, 120.0f, 1e-3);
    EXPECT_NEAR(box.firstCornerX, 88.0f, 1e-3);

    device->ClearRecords();
    // An unknown character fails with E_FAIL before anything is recorded.
    EXPECT_EQ(canvas.DrawCharaImage({"nobody", Rect{0, 0, 10, 10}, true}), E_FAIL);
    EXPECT_TRUE(device->Draws().empty());
    canvas.End();
}

} // namespace
} // namespace vorn2
