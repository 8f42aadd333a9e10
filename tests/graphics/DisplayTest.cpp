/*
 * Tests the camera of Display on the null graphics device: the projection numbers and fog and
 * light states it sets, billboard drawing, mapping between world and screen, clamping the target
 * to bounds, and timed zoom, tilt, focus moves and shake driven by game time. Each fixture test
 * starts from a 640 x 480 display whose game clock reads a fake millisecond counter, so a test
 * moves time only through AdvanceGameTime followed by Display::Update. The last test reads the
 * settings of a Display element from XML with no device at all.
 */
#include "graphics/Display.h"
#include "graphics/Quad.h"
#include "graphics/Texture.h"
#include "platform/Clock.h"
#include "platform/GameClock.h"
#include "support/NullGraphics.h"
#include "xml/XmlNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace vorn2 {
namespace {

// Milliseconds returned by the fake timer; only AdvanceGameTime moves it after SetUp.
uint32_t fakeNow = 0;

// A 640 x 480 display on the null device, camera scale 1, game clock on a fake timer.
class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The timer source goes in before fakeNow is set and the clock started, so the clock's
        // start time is read as 1000 from the fake counter.
        SetTimerSource([] { return fakeNow; });
        fakeNow = 1000;
        clock.Start();
        // Display reads game time through the current GameClock, so every timed transition in
        // these tests follows this fixture's clock.
        GameClock::SetCurrent(&clock);
        system = tests::UseNullSystem(d3d);
        ASSERT_EQ(d3d.Create(), S_OK);
        ASSERT_EQ(display.CreateDevice(d3d, nullptr), S_OK);
        device = system->LastDevice();
        // Init needs a device, so it must follow CreateDevice; the bounds of plus and minus 1000
        // keep the target from being clamped in the tests that don't set their own.
        ASSERT_EQ(display.Init(d3d.GetCaps(GfxDeviceKind::Hardware)), S_OK);
        display.SetBounds({-1000, -1000, 1000, 1000});
    }
    void TearDown() override
    {
        // Clears the global clock and timer, which point into this fixture, before the fixture is
        // destroyed.
        GameClock::SetCurrent(nullptr);
        SetTimerSource(nullptr);
    }
    // Moves the fake counter first and then lets the clock read it; a transition only sees the new
    // time on the next Display::Update.
    void AdvanceGameTime(uint32_t ms)
    {
        fakeNow += ms;
        clock.Advance();
    }

    GameClock clock;
    D3DObject d3d;
    NullGfxSystem* system = nullptr;
    Display display;
    NullGfxDevice* device = nullptr;
};

TEST_F(DisplayTest, CameraAndProjectionNumbers)
{
    // distance = height x scale x zoom; planes distance x (1 -+ sin 30).
    EXPECT_FLOAT_EQ(display.Distance(), 480.0f);
    EXPECT_FLOAT_EQ(display.Angle(), 30.0f);
    const Matrix& p = display.Projection();
    // Near = 480 x (1 - 0.5) = 240 and far = 480 x 1.5 = 720, so far / (far - near) = 720 / 480.
    EXPECT_FLOAT_EQ(p.m[2][2], 1.5f);           // far / (far - near) = 720 / 480
    EXPECT_FLOAT_EQ(p.m[3][2], -360.0f);        // -near far / (far - near)
    EXPECT_FLOAT_EQ(p.m[1][1], 1.0f / std::tan(30.0f * 3.14159265f / 180.0f));
    // The x scale is the y scale times the aspect, height over width: 480 / 640.
    EXPECT_FLOAT_EQ(p.m[0][0], p.m[1][1] * 480.0f / 640.0f);
    EXPECT_FLOAT_EQ(display.DepthStep(), 1.0f / 960.0f);
    // Fog starts at the camera distance of 480 and ends at the far plane, 720.
    EXPECT_FLOAT_EQ(GfxBitsFloat(device->GetRenderState(GfxRenderState::FogStart)), 480.0f);
    EXPECT_FLOAT_EQ(GfxBitsFloat(device->GetRenderState(GfxRenderState::FogEnd)), 720.0f);
    EXPECT_EQ(device->GetRenderState(GfxRenderState::FogColour), 0xFFDFFFDFu);
    EXPECT_EQ(device->GetRenderState(GfxRenderState::Ambient), 0xFF404040u);
    EXPECT_TRUE(device->IsLightEnabled(0));
    EXPECT_TRUE(display.ZBiasSupported());

    // A flat tilt still gets its planes from 30 degrees.
    display.SetCamera(100.0f, 10.0f);
    // With distance 100 the planes are 50 and 150 as at 30 degrees, giving 150 / (150 - 50).
    display.SetProjection(1.0f);
    EXPECT_FLOAT_EQ(display.Projection().m[2][2], 150.0f / 100.0f);
}

TEST_F(DisplayTest, BillboardsStandUprightTowardTheCamera)
{
    TextureRef sheet;
    ASSERT_EQ(device->CreateTexture(64, 64, GfxFormat::Argb8888, GfxUsage::Texture, sheet), GfxStatus::Ok);
    Texture wrapped;
    wrapped.Attach(sheet);
    Quad quad;
    quad.Build(Plane{0, 0, 32, 48, 0, 0, 0.0f}, wrapped);
    const Vec3 position{10.0f, 20.0f, 5.0f};

    // An angle of 0 is included, so the quad must still face the camera when looking straight
    // along the ground.
    for (float angle : {30.0f, 60.0f, 0.0f}) {
        SCOPED_TRACE(angle);
        display.SetCamera(300.0f, angle);
        // Kept so the test can check that DrawBillboard puts the device's world transform back
        // after its draw.
        GfxMatrix worldBefore = device->GetTransform(GfxTransform::World);
        device->ClearRecords();
        ASSERT_EQ(display.DrawBillboard(quad, position), S_OK);
        ASSERT_EQ(device->Draws().size(), 1u);
        const NullGfxDraw& draw = device->Draws()[0];
        EXPECT_EQ(draw.texture, sheet);
        // The world matrix used for the draw is only recorded on the draw, not left on the device.
        EXPECT_EQ(std::memcmp(device->GetTransform(GfxTransform::World).m, worldBefore.m, sizeof worldBefore.m), 0);

        Matrix world = ToMatrix(draw.world);
        Matrix view = ToMatrix(draw.view);
        // The quad's origin, moved by the recorded world matrix, must land on the requested
        // position.
        Vec3 anchor = world.TransformCoord({0.0f, 0.0f, 0.0f});
        EXPECT_NEAR(anchor.x, position.x, 1e-4);
        EXPECT_NEAR(anchor.y, position.y, 1e-4);
        EXPECT_NEAR(anchor.z, position.z, 1e-4);
        // Seen from the camera the quad is its full 32 x 48, every corner at one depth.
        std::vector<Vec3> seen;
        // The recorded vertex bytes are read back as GfxVertexPosUv records, one per corner.
        for (size_t i = 0; i < draw.vertices.size() / sizeof(GfxVertexPosUv); ++i) {
            GfxVertexPosUv v;
            std::memcpy(&v, draw.vertices.data() + i * sizeof v, sizeof v);
            seen.push_back(view.TransformCoord(world.TransformCoord({v.x, v.y, v.z})));
        }
        ASSERT_EQ(seen.size(), 4u);
        for (const Vec3& corner : seen)
            EXPECT_NEAR(corner.z, seen[0].z, 1e-3);
        // Corner 1 lies along the top edge from corner 0 and corner 3 below it, so these give
        // width 32 and height 48.
        EXPECT_NEAR(std::fabs(seen[1].x - seen[0].x), 32.0f, 1e-3);
        EXPECT_NEAR(std::fabs(seen[3].y - seen[0].y), 48.0f, 1e-3);
        EXPECT_NEAR(seen[1].y, seen[0].y, 1e-3); // the top edge stays level
    }

    View detached;
    // A View not attached to any device refuses to draw.
    EXPECT_EQ(detached.DrawBillboard(quad, position), E_FAIL);
}

TEST_F(DisplayTest, WorldAndScreenRoundTrip)
{
    display.SetTarget(100.0f, 50.0f, 0.0f);
    Vec3 centre = display.WorldToScreen({100.0f, 50.0f, 0.0f});
    // The target is put at the middle of the 640 x 480 screen, pixel (320, 240).
    EXPECT_NEAR(centre.x, 320.0f, 1e-3);
    EXPECT_NEAR(centre.y, 240.0f, 1e-3);
    EXPECT_GT(centre.z, 0.0f);
    EXPECT_LT(centre.z, 1.0f);

    const Vec3 points[] = {{120.0f, 80.0f, 0.0f}, {60.0f, 20.0f, 10.0f}, {100.0f, 50.0f, -20.0f}};
    for (const Vec3& point : points) {
        // Each point goes to the screen and back, and is then picked again from its screen
        // position at its own height.
        Vec3 back = display.ScreenToWorld(display.WorldToScreen(point));
        EXPECT_NEAR(back.x, point.x, 1e-2);
        EXPECT_NEAR(back.y, point.y, 1e-2);
        EXPECT_NEAR(back.z, point.z, 1e-2);
        Vec3 screen = display.WorldToScreen(point);
        Vec3 picked = display.PickAtHeight(screen.x, screen.y, point.z);
        EXPECT_NEAR(picked.x, point.x, 1e-1);
        EXPECT_NEAR(picked.y, point.y, 1e-1);
        EXPECT_NEAR(picked.z, point.z, 1e-2);
    }
    EXPECT_GT(display.PixelsPerUnit({100.0f, 50.0f, 0.0f}), 0.0f);
}

TEST_F(DisplayTest, TargetStaysInsideBoundsWhileFocusKeepsTheRequest)
{
    display.SetBounds({0, 0, 100, 100});
    display.SetTarget(150.0f, -20.0f, 0.0f);
    // Requests outside the 0 to 100 bounds stop one unit inside the edge: 150 becomes 99 and -20
    // becomes 1.
    EXPECT_FLOAT_EQ(display.Target().x, 99.0f);
    EXPECT_FLOAT_EQ(display.Target().y, 1.0f);
    EXPECT_FLOAT_EQ(display.Focus().x, 150.0f);
    EXPECT_FLOAT_EQ(display.Focus().y, -20.0f);
    display.SetTarget(50.0f, 60.0f, 5.0f);
    EXPECT_FLOAT_EQ(display.Target().x, 50.0f);
    EXPECT_FLOAT_EQ(display.Target().z, 5.0f);
    // The world transform moves the target to the origin, hence minus the target's x and y.
    GfxMatrix world = device->GetTransform(GfxTransform::World);
    EXPECT_FLOAT_EQ(world.m[3][0], -50.0f);
    EXPECT_FLOAT_EQ(world.m[3][1], -60.0f);
}

TEST_F(DisplayTest, TimedZoomRunsLinearlyInGameTimeAndEndsOnTarget)
{
    // Scale 2 means zoom 0.5; over 1000 ms in 20 ms steps that is 50 steps of 0.01.
    display.ZoomTo(2.0f, 1000.0);
    AdvanceGameTime(10);
    // 10 ms is less than one 20 ms step, so the zoom doesn't change yet.
    display.Update(); // less than one step: nothing
    EXPECT_FLOAT_EQ(display.Zoom(), 1.0f);
    AdvanceGameTime(10);
    display.Update();
    EXPECT_FLOAT_EQ(display.Zoom(), 0.99f);
    EXPECT_FLOAT_EQ(display.Distance(), 480.0f * 0.99f);
    // 60 more steps are more than the 49 left, so the zoom must stop exactly at 0.5 rather than
    // going past it.
    for (int step = 0; step < 60; ++step) {
        AdvanceGameTime(20);
        display.Update();
    }
    EXPECT_FLOAT_EQ(display.Zoom(), 0.5f);
    EXPECT_FLOAT_EQ(display.Distance(), 240.0f);

    // A zero scale with no time drops the zoom back to the base zoom of 1 at once.
    display.ZoomTo(0.0f, 0.0); // back to the base zoom at once
    EXPECT_FLOAT_EQ(display.Zoom(), 1.0f);
    EXPECT_FLOAT_EQ(display.Distance(), 480.0f);

    // Five steps of 20 ms make up the 100 ms of the tilt, which must end exactly at 60 degrees.
    display.TiltTo(60.0f, 100.0);
    for (int step = 0; step < 5; ++step) {
        AdvanceGameTime(20);
        display.Update();
    }
    EXPECT_FLOAT_EQ(display.TiltAngle(), 60.0f);
    EXPECT_FLOAT_EQ(display.Angle(), 60.0f);
}

TEST_F(DisplayTest, FocusStackAndTimedMove)
{
    display.SetTarget(10.0f, 10.0f, 0.0f);
    // The first push has no time and moves at once; the second moves from 100 to 200 over 100 ms,
    // so it is half way, at 150, after 50 ms.
    display.PushFocus({100.0f, 10.0f, 0.0f}, 0.0);
    display.PushFocus({200.0f, 10.0f, 0.0f}, 100.0);
    AdvanceGameTime(50);
    display.Update();
    EXPECT_FLOAT_EQ(display.Target().x, 150.0f);
    display.PopFocus(0.0);
    EXPECT_EQ(display.FocusCount(), 1);
    // The last pop takes 40 ms, and the three 20 ms steps run past it, so the target ends back at
    // the 10 it had before any push.
    display.PopFocus(40.0);
    EXPECT_EQ(display.FocusCount(), 0);
    for (int step = 0; step < 3; ++step) {
        AdvanceGameTime(20);
        display.Update();
    }
    EXPECT_FLOAT_EQ(display.Target().x, 10.0f);
    display.PopFocus(0.0); // without a push: nothing
    EXPECT_EQ(display.FocusCount(), 0);
    EXPECT_FLOAT_EQ(display.Target().x, 10.0f);
}

TEST_F(DisplayTest, ShakeKeepsLargerAmplitudeAndLongerTime)
{
    // The second shake is weaker but longer: the amplitude stays 5 and the time becomes 300 ms.
    display.Shake(5.0f, 100.0);
    display.Shake(3.0f, 300.0);
    EXPECT_FLOAT_EQ(display.GetShake(), 5.0f);
    AdvanceGameTime(200);
    display.Update();
    // 200 ms is inside the 300 ms, so the amplitude is still 5; at 300 ms it ends.
    EXPECT_FLOAT_EQ(display.GetShake(), 5.0f);
    AdvanceGameTime(100);
    display.Update();
    EXPECT_FLOAT_EQ(display.GetShake(), 0.0f);
    display.Shake(2.0f, 50.0);
    // A shake with zero time ends any shake at once, whatever its amplitude.
    display.Shake(9.0f, 0.0); // stops
    EXPECT_FLOAT_EQ(display.GetShake(), 0.0f);
    display.Shake(4.0f, 50.0);
    display.ClearTransitions();
    EXPECT_FLOAT_EQ(display.GetShake(), 0.0f);
}

TEST_F(DisplayTest, ZoomScaleRefusesValuesThatAreNotPositiveNumbers)
{
    // The last two are positive and finite, but their reciprocals are not
    // normal numbers: infinity, and one below the smallest normal float.
    const float refused[] = {0.0f,
                             -1.0f,
                             std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::denorm_min(),
                             std::numeric_limits<float>::max()};
    for (float scale : refused) {
        // A refused scale must leave both the current zoom and the base zoom at 1.
        EXPECT_EQ(display.SetZoomScale(scale, true), E_INVALIDARG) << scale;
        EXPECT_FLOAT_EQ(display.Zoom(), 1.0f);
        EXPECT_FLOAT_EQ(display.BaseZoom(), 1.0f);
    }
    // Just inside the limit: the reciprocal of the largest accepted scale is normal.
    const float largest = 1.0f / std::numeric_limits<float>::min();
    EXPECT_EQ(display.SetZoomScale(largest, false), S_OK);
    EXPECT_FLOAT_EQ(display.BaseZoom(), std::numeric_limits<float>::min());
    // Passing true applies the zoom at once: scale 2 gives zoom 0.5 and distance 480 x 0.5.
    EXPECT_EQ(display.SetZoomScale(2.0f, true), S_OK);
    EXPECT_FLOAT_EQ(display.Zoom(), 0.5f);
    EXPECT_FLOAT_EQ(display.Distance(), 240.0f);
    // Passing false starts a timed zoom, so the zoom stays 0.5 until game time moves.
    EXPECT_EQ(display.SetZoomScale(4.0f, false), S_OK); // a 500 ms zoom
    EXPECT_FLOAT_EQ(display.Zoom(), 0.5f);
    AdvanceGameTime(500);
    display.Update();
    EXPECT_FLOAT_EQ(display.Zoom(), 0.25f);
}

TEST_F(DisplayTest, ResetsApplyTheCameraToTheNewSize)
{
    // After the reset the distance follows the new height, 600, and the aspect is 600 / 800.
    ASSERT_EQ(display.ResetWindowed(800, 600), S_OK);
    EXPECT_FLOAT_EQ(display.Distance(), 600.0f);
    EXPECT_FLOAT_EQ(display.Projection().m[0][0], display.Projection().m[1][1] * 600.0f / 800.0f);
    // The device starts from default states after a reset: the light comes back.
    EXPECT_TRUE(device->IsLightEnabled(0));
    EXPECT_EQ(device->GetRenderState(GfxRenderState::CullMode), GfxCullNone);

    // A full-screen mode of 1366 x 768 sets the viewport width and a distance of 768.
    ASSERT_EQ(display.ResetFullscreenMode({1366, 768, 60, GfxFormat::Xrgb8888}), S_OK);
    EXPECT_EQ(device->GetViewport().width, 1366u);
    EXPECT_FLOAT_EQ(display.Distance(), 768.0f);
    EXPECT_FLOAT_EQ(display.Projection().m[0][0], display.Projection().m[1][1] * 768.0f / 1366.0f);
}

TEST(DisplaySettingsTest, ReadsTheDisplayElement)
{
    // One row per XML text, with the values Display must read from it.
    struct Case {
        const char* name;
        const char* xml;
        float scale;
        float baseAngle;
        float fov;
        uint32_t backColour;
        float diffuseR;
        float billboardPower;
    };
    const Case cases[] = {
        {"all given",
         "<Display scale='2' angle='40' fisheye='45' backcolor='0xFF112233'>"
         "<Diffuse r='0.5' g='1' b='1' a='1'/><BillBord><Specular r='1' pow='7'/></BillBord></Display>",
         2.0f, 40.0f, 45.0f, 0xFF112233u, 0.5f, 7.0f},
        {"empty element: fov 10, colour 0", "<Display/>", 1.0f, 30.0f, 10.0f, 0u, 1.0f, 0.0f},
        {"non-positive values are ignored, decimal colour", "<Display scale='0' angle='-3' fisheye='5' backcolor='255'/>",
         1.0f, 30.0f, 10.0f, 255u, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XmlNode element;
        ASSERT_EQ(element.LoadXml(c.xml), S_OK);
        Display display;
        EXPECT_TRUE(display.LoadSettings(element));
        EXPECT_FLOAT_EQ(display.Scale(), c.scale);
        EXPECT_FLOAT_EQ(display.BaseAngle(), c.baseAngle);
        EXPECT_FLOAT_EQ(display.TiltAngle(), 30.0f);
        EXPECT_FLOAT_EQ(display.Fov(), c.fov);
        EXPECT_EQ(display.BackColour(), c.backColour);
        EXPECT_FLOAT_EQ(display.Material().diffuse.r, c.diffuseR);
        EXPECT_FLOAT_EQ(display.Material().ambient.r, 1.0f);
        EXPECT_FLOAT_EQ(display.BillboardMaterial().power, c.billboardPower);
    }
}

} // namespace
} // namespace vorn2
