/*
 * Tests the LandMap window. It checks the projection between land and screen coordinates, and that
 * the whole land is painted into a square texture once, then again only after the land changes. It
 * also checks unit dots and the view rectangle, camera moves from clicks and drags, and the cases
 * where painting is refused. LandMapTest wires a null-device camera, a fake land and a white plane
 * into the fixture's host, defines the map and moves it to (400, 20), so the map area runs from
 * (416, 36) to (544, 164). Expected drawing is counted from the null device's records.
 */
#include "graphics/Display.h"
#include "support/WindowTestSupport.h"
#include "ui/map/LandMap.h"
#include "ui/LandView.h"
#include "ui/WindowFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace vorn2::tests {
namespace {

// A camera on a null device the test reads back.
class NullCamera : public Display {
public:
    explicit NullCamera(std::unique_ptr<NullGfxDevice> owned)
    {
        // Keeps a raw pointer before ownership moves into the display's device, so tests can read
        // the records back.
        null = owned.get();
        device = std::move(owned);
    }
    NullGfxDevice* null;
};

class FakeLand : public LandView {
public:
    RectF Bounds() override { return bounds; }
    float HeightAt(float, float) override { return height; }
    // With changedAt at -1, the land counts as unchanged since any time from 0 on.
    bool IsChangedSince(double time) override { return changedAt > time; }
    HRESULT Draw(RenderDevice&) override
    {
        ++draws;
        return S_OK;
    }

    RectF bounds{0.0f, 0.0f, 4096.0f, 2048.0f};
    float height = 7.0f;
    double changedAt = -1.0;
    int draws = 0;
};

// The window defines x 100, but SetUp moves it to (400, 20). The land plane is 128 by 100, and
// painting makes it a square of 128 by 128. col sets the colour of the player's own units.
constexpr const char* LandMapDefine = "<WindowDefine>"
                                      "<Window name=\"LandMap\" x=\"100\" y=\"0\" w=\"160\" h=\"150\" col=\"0xFF00FF00\">"
                                      "<Plane name=\"land\" x=\"16\" y=\"16\" w=\"128\" h=\"100\"/>"
                                      "</Window></WindowDefine>";

// A land map of 4096 x 2048 units on a 128-pixel map, placed at (400, 20).
class LandMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        camera.SetBounds(land.bounds);
        fixture.host.device = camera.null;
        fixture.host.display = &camera;
        fixture.host.land = &land;
        Texture whiteTexture;
        ASSERT_EQ(whiteTexture.CreateManaged(camera.null, 4, 4), S_OK);
        white = {0, 0, 4, 4, whiteTexture.Get()};
        fixture.host.planes["white"] = white;
        fixture.Define(LandMapDefine);
        // Every expected coordinate below assumes this position.
        map->SetPosition(400, 20);
    }

    HRESULT Paint() { return map->Paint(camera.null, fixture.manager); }

    // Draws of the stretched white plane: dots and the view rectangle.
    size_t WhiteDraws() const
    {
        const auto& draws = camera.null->Draws();
        return static_cast<size_t>(std::count_if(draws.begin(), draws.end(),
                                                 [this](const NullGfxDraw& d) { return d.texture == white.texture; }));
    }

    NullCamera camera{MakeNullDevice()};
    FakeLand land;
    WindowFixture fixture;
    TexRect white;
    RefPtr<LandMap> map{static_cast<LandMap*>(CreateWindowByKind("LandMap").Get())};
};

TEST(LandMapProjection, ScreenAndWorldRoundTrip)
{
    const RectF land{0.0f, 0.0f, 4096.0f, 2048.0f};
    const Rect screenMap{416, 36, 544, 164};
    struct Case {
        float scale, x, y;
        Vec2 screen;
    };
    // The land's centre (2048, 1024) sits on the map's centre (480, 100).
    const Case cases[] = {
        {0.03125f, 2048.0f, 1024.0f, {480.0f, 100.0f}},
        {0.03125f, 0.0f, 0.0f, {416.0f, 68.0f}},
        {0.03125f, 4096.0f, 2048.0f, {544.0f, 132.0f}},
        {0.5f, 2100.0f, 1000.0f, {506.0f, 88.0f}},
    };
    // The scale is 128 / 4096 = 0.03125. (0, 0) lies 2048 * 0.03125 = 64 left and 1024 * 0.03125 =
    // 32 up from (480, 100), giving (416, 68). At scale 0.5, (2100, 1000) gives 480 + 26 = 506 and
    // 100 - 12 = 88.
    for (const Case& c : cases) {
        const LandMapProjection projection(land, screenMap, c.scale);
        const Vec2 screen = projection.ToScreen(c.x, c.y);
        EXPECT_FLOAT_EQ(screen.x, c.screen.x) << c.scale << " " << c.x;
        EXPECT_FLOAT_EQ(screen.y, c.screen.y) << c.scale << " " << c.y;
        const Vec2 back = projection.ToWorld(screen.x, screen.y);
        EXPECT_FLOAT_EQ(back.x, c.x);
        EXPECT_FLOAT_EQ(back.y, c.y);
    }
    // No picture, no scale: the point stays as it is rather than dividing by 0.
    const Vec2 unchanged = LandMapProjection(land, screenMap, 0.0f).ToWorld(500.0f, 90.0f);
    EXPECT_EQ(unchanged.x, 500.0f);
    EXPECT_EQ(unchanged.y, 90.0f);
}

TEST_F(LandMapTest, PaintRendersTheWholeLandIntoASquareMap)
{
    ASSERT_TRUE(map);
    EXPECT_FALSE(map->closable);
    EXPECT_FALSE(map->draggable);
    EXPECT_TRUE(map->foldable);
    fixture.host.now = 3000.0;
    ASSERT_EQ(Paint(), S_OK);
    EXPECT_EQ(map->width, 160);
    EXPECT_EQ(map->height, 150);
    EXPECT_EQ(map->mapRect.Width(), 128);
    EXPECT_EQ(map->mapRect.Height(), 128) << "the map is made square";
    EXPECT_FLOAT_EQ(map->scale, 0.03125f);
    EXPECT_FLOAT_EQ(map->invExtent, 1.0f / 4096.0f);
    EXPECT_EQ(map->renderedAt, 3000.0);
    EXPECT_EQ(land.draws, 1);
    // After painting, no render target is set, and the view translation matches an identity
    // matrix.
    EXPECT_EQ(camera.null->GetRenderTarget(), nullptr) << "the land went into a texture of its own";
    EXPECT_EQ(camera.null->GetTransform(GfxTransform::View).m[3][0], GfxMatrix().m[3][0]);

    // col: opaque green; no enecol: other units are fully transparent.
    EXPECT_EQ(map->ownColour.g, 1.0f);
    EXPECT_EQ(map->ownColour.r, 0.0f);
    EXPECT_EQ(map->ownColour.b, 0.0f);
    EXPECT_EQ(map->ownColour.a, 1.0f);
    EXPECT_EQ(map->otherColour.a, 0.0f);

    // renderedAt is 3000 and the land has not changed since, so it is not drawn again.
    EXPECT_EQ(Paint(), S_FALSE) << "painted once";
    EXPECT_EQ(land.draws, 1);
}

TEST_F(LandMapTest, UnitsBecomeDotsScaledToTheMap)
{
    ASSERT_EQ(Paint(), S_OK);
    const LandMapProjection projection = map->Projection(land.bounds);
    struct Case {
        const char* name;
        MapUnit unit;
        bool shown;
        Rect dot;
        float green;
    };
    // Map centre on the screen: (400 + 80, 20 + 80); land centre (2048, 1024).
    const Case cases[] = {
        {"size 64 gives 2 pixels", {2048.0f, 1024.0f, 64.0f, 0, 10, false}, true, {479, 99, 481, 101}, 1.0f},
        {"at least 1 pixel", {0.0f, 0.0f, 8.0f, 1, 10, false}, true, {415, 67, 416, 68}, 0.0f},
        {"dead", {2048.0f, 1024.0f, 64.0f, 0, 0, false}, false, {}, 0.0f},
        {"hidden enemy", {2048.0f, 1024.0f, 64.0f, 1, 10, true}, false, {}, 0.0f},
    };
    // Size 64 at scale 0.03125 is 2 pixels around (480, 100), so the dot spans 479 to 481. Size 8
    // gives 0.25, raised to one pixel ending at the corner (416, 68). A 0 in the fourth field
    // takes the own green; a 1 takes the other colour.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rect dot;
        GfxColour colour;
        ASSERT_EQ(map->UnitDot(c.unit, projection, dot, colour), c.shown);
        if (!c.shown)
            continue;
        EXPECT_EQ(dot.left, c.dot.left);
        EXPECT_EQ(dot.top, c.dot.top);
        EXPECT_EQ(dot.right, c.dot.right);
        EXPECT_EQ(dot.bottom, c.dot.bottom);
        EXPECT_EQ(colour.g, c.green);
    }
}

TEST_F(LandMapTest, DotsAndTheViewRectangleOnlyWhenTheLandIsLargerThanTheMap)
{
    // The third unit has 0 in the field the dead case used, so only two dots are drawn.
    fixture.host.battle.mapUnits = {{100.0f, 100.0f, 64.0f, 0, 10, false},
                                    {900.0f, 900.0f, 64.0f, 1, 10, false},
                                    {500.0f, 500.0f, 64.0f, 1, 0, false}};
    Canvas canvas;
    ASSERT_EQ(canvas.BeginBackBuffer(camera.null), S_OK);
    ASSERT_EQ(map->Draw(canvas, fixture.manager), S_OK);
    EXPECT_EQ(WhiteDraws(), 3u) << "two living units and the view rectangle";

    // 100 units on 128 pixels: scale above 1, the picture alone.
    land.bounds = {0.0f, 0.0f, 100.0f, 100.0f};
    land.changedAt = 10.0;
    fixture.host.now = 20.0;
    camera.null->ClearRecords();
    // The land changed at 10, after the last render, so it is painted again. The new scale, 128 /
    // 100 = 1.28, is above 1, so neither dots nor the view rectangle are drawn.
    EXPECT_EQ(map->Draw(canvas, fixture.manager), S_FALSE);
    EXPECT_EQ(land.draws, 2) << "a changed land is rendered again";
    EXPECT_FLOAT_EQ(map->scale, 1.28f);
    EXPECT_EQ(WhiteDraws(), 0u);
    canvas.End();
}

TEST_F(LandMapTest, ClicksOnTheMapMoveTheCamera)
{
    ASSERT_EQ(Paint(), S_OK);
    // The map's centre is the land's centre; 32 pixels right is 1024 units.
    MouseEvent click = MakeEvent(MouseEventType::LeftDown, 512, 100);
    EXPECT_TRUE(map->OnMouse(fixture.manager, click));
    EXPECT_FLOAT_EQ(camera.Target().x, 3072.0f);
    EXPECT_FLOAT_EQ(camera.Target().y, 1024.0f);
    EXPECT_FLOAT_EQ(camera.Target().z, 7.0f);

    // A move with the left button held drags the camera. y 68 is the row where the land's top
    // edge, world y 0, sits on the map.
    MouseEvent drag = MakeEvent(MouseEventType::Move, 480, 68);
    drag.leftDown = true;
    EXPECT_TRUE(map->OnMouse(fixture.manager, drag));
    EXPECT_FLOAT_EQ(camera.Target().x, 2048.0f);
    EXPECT_FLOAT_EQ(camera.Target().y, 0.0f) << "the land's top edge";

    // Inside the window, outside the map: the camera stays.
    MouseEvent frame = MakeEvent(MouseEventType::LeftDown, 405, 25);
    // (405, 25) is inside the window but left of and above the map's corner at (416, 36).
    map->OnMouse(fixture.manager, frame);
    EXPECT_FLOAT_EQ(camera.Target().x, 2048.0f);

    // While a question blocks, the map swallows clicks and does nothing.
    RefPtr<TestWindow> question(new TestWindow("Question"));
    fixture.manager.AddBlocking(question.Get());
    MouseEvent blocked = MakeEvent(MouseEventType::LeftDown, 512, 100);
    EXPECT_TRUE(map->OnMouse(fixture.manager, blocked));
    EXPECT_FLOAT_EQ(camera.Target().x, 2048.0f);
}

TEST_F(LandMapTest, PaintRefusals)
{
    fixture.host.land = nullptr;
    EXPECT_LT(Paint(), 0) << "no land to picture";
    EXPECT_TRUE(map->renderTexture.IsEmpty()) << "painting is tried again next frame";

    fixture.host.land = &land;
    land.bounds = {0.0f, 0.0f, 0.0f, 512.0f};
    EXPECT_EQ(Paint(), E_FAIL) << "a land without width";
    EXPECT_TRUE(map->renderTexture.IsEmpty());

    // A fresh fixture with no definitions, so a LandMap has no entry to paint from.
    WindowFixture undefined;
    RefPtr<LandMap> lost(new LandMap());
    EXPECT_EQ(lost->Paint(camera.null, undefined.manager), E_FAIL);
}

} // namespace
} // namespace vorn2::tests
