/*
 * Tests the graphics-object wrapper and the render device against a null graphics system that
 * records creation attempts, device calls and states. The D3DObject tests check the fixed fallback
 * order of device kind and vertex processing pairs, the forced modes, the present parameters, the
 * format choice and the failure path when no system is installed. The RenderDeviceTest fixture
 * creates a device through D3DObject, initialises it with the hardware caps and clears the null
 * device's records, so each test sees only its own calls. The later tests cover lost-device
 * recovery, resets, scenes and fog, and a RenderDevice with no device at all.
 */
#include "base/Text.h"
#include "graphics/D3DObject.h"
#include "graphics/RenderDevice.h"
#include "support/NullGraphics.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace vorn2 {
namespace {

using Pair = std::pair<GfxDeviceKind, GfxVertexProcessing>;
// Short aliases keep the case tables readable: Hal and Ref select the device kind, and Hw, Mixed
// and Sw select the vertex processing.
constexpr GfxDeviceKind Hal = GfxDeviceKind::Hardware;
constexpr GfxDeviceKind Ref = GfxDeviceKind::Reference;
constexpr GfxVertexProcessing Hw = GfxVertexProcessing::Hardware;
constexpr GfxVertexProcessing Mixed = GfxVertexProcessing::Mixed;
constexpr GfxVertexProcessing Sw = GfxVertexProcessing::Software;

// Reduces the null system's recorded attempts to (kind, processing) pairs in the order they were
// made, so a whole attempt sequence can be checked with one EXPECT_EQ.
std::vector<Pair> Tried(const NullGfxSystem& system)
{
    std::vector<Pair> tried;
    for (const auto& attempt : system.Attempts())
        tried.emplace_back(attempt.kind, attempt.processing);
    return tried;
}

TEST(D3DObjectTest, DeviceCreationFallsBackInFixedOrder)
{
    struct Case {
        const char* name;
        bool forceReference;
        bool forceSoftware;
        std::vector<Pair> creatable;
        std::vector<Pair> expectedTries;
        HRESULT expected;
    };
    // The full fallback order is the hardware device with hardware, mixed and then software
    // processing, followed by the reference device in the same three steps. The "nothing works"
    // case expects exactly this sequence.
    const std::vector<Pair> all = {{Hal, Hw}, {Hal, Mixed}, {Hal, Sw}, {Ref, Hw}, {Ref, Mixed}, {Ref, Sw}};
    // Each case lists what the null system can create and the attempts expected before success or
    // E_FAIL. For example, if only {Ref, Mixed} is creatable, the three hardware pairs and {Ref,
    // Hw} fail first, which makes five attempts. Forcing the reference device starts at {Ref, Hw},
    // forcing software keeps only the Sw pairs, and forcing both leaves the single pair {Ref, Sw}.
    const Case cases[] = {
        {"first pair works", false, false, all, {{Hal, Hw}}, S_OK},
        {"only software processing on the hardware", false, false, {{Hal, Sw}}, {{Hal, Hw}, {Hal, Mixed}, {Hal, Sw}},
         S_OK},
        {"only the reference rasteriser", false, false, {{Ref, Mixed}},
         {{Hal, Hw}, {Hal, Mixed}, {Hal, Sw}, {Ref, Hw}, {Ref, Mixed}}, S_OK},
        {"nothing works", false, false, {}, all, E_FAIL},
        {"emulation d", true, false, all, {{Ref, Hw}}, S_OK},
        {"emulation v", false, true, {{Ref, Sw}}, {{Hal, Sw}, {Ref, Sw}}, S_OK},
        {"emulation dv tries exactly one pair", true, true, {}, {{Ref, Sw}}, E_FAIL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D3DObject d3d;
        // The null system must be installed in d3d before Create. It is returned so the test can
        // set what it accepts and read back what was tried.
        NullGfxSystem* system = tests::UseNullSystem(d3d);
        system->SetCreatablePairs(c.creatable);
        d3d.SetForcedModes(c.forceReference, c.forceSoftware);
        ASSERT_EQ(d3d.Create(), S_OK);
        std::unique_ptr<GfxDevice> device;
        EXPECT_EQ(d3d.CreateDevice(&device, nullptr, false), c.expected);
        EXPECT_EQ(Tried(*system), c.expectedTries);
        // A device comes back exactly when the expected result is S_OK.
        EXPECT_EQ(device != nullptr, c.expected == S_OK);
        if (device) {
            // The kind that d3d reports as created must be the kind of the last attempt, the one
            // that succeeded.
            EXPECT_EQ(d3d.CreatedKind(), c.expectedTries.back().first);
        }
    }
}

TEST(D3DObjectTest, PresentParametersFollowDesktopModeAndDepthChoice)
{
    D3DObject d3d;
    NullGfxSystem* system = tests::UseNullSystem(d3d);
    // The desktop mode is 1024x768 with Rgb565. A fullscreen device is expected to copy both the
    // format and the size into its back buffer.
    system->SetDisplayMode({1024, 768, 60, GfxFormat::Rgb565});
    system->SetSupportedFormats(Hal, GfxUsage::DepthStencil, {GfxFormat::Depth24X8, GfxFormat::Depth32});
    ASSERT_EQ(d3d.Create(), S_OK);
    std::unique_ptr<GfxDevice> device;
    // The last argument set to true gives the fullscreen parameters checked below, with windowed
    // false and the desktop size.
    ASSERT_EQ(d3d.CreateDevice(&device, nullptr, true), S_OK);
    const GfxPresentParams& params = d3d.PresentParams();
    EXPECT_EQ(params.backBufferFormat, GfxFormat::Rgb565);
    EXPECT_EQ(params.depthFormat, GfxFormat::Depth32); // earlier in the preference list than Depth24X8
    EXPECT_TRUE(params.autoDepthStencil);
    EXPECT_FALSE(params.windowed);
    EXPECT_EQ(params.backBufferWidth, 1024u);
    EXPECT_EQ(params.backBufferHeight, 768u);

    // Creating again with false switches the parameters to windowed, where the back-buffer width
    // is left at 0.
    ASSERT_EQ(d3d.CreateDevice(&device, nullptr, false), S_OK);
    EXPECT_TRUE(d3d.PresentParams().windowed);
    EXPECT_EQ(d3d.PresentParams().backBufferWidth, 0u);
}

TEST(D3DObjectTest, FormatChoice)
{
    struct Case {
        const char* name;
        std::vector<GfxFormat> supported;
        GfxFormat expected;
    };
    // The same supported list is given for Ref render targets and textures. The choice is the
    // first preference-table entry that is supported: Argb8888 is taken ahead of Argb1555, and
    // Argb8332 is taken when it is the only table entry listed. When no table entry is supported,
    // the choice falls back to the desktop format Rgb565.
    const Case cases[] = {
        {"first of the table", {GfxFormat::Argb1555, GfxFormat::Argb8888}, GfxFormat::Argb8888},
        {"later table entry", {GfxFormat::Xrgb8888, GfxFormat::Argb8332}, GfxFormat::Argb8332},
        {"none of the table: the desktop format", {GfxFormat::Xrgb8888}, GfxFormat::Rgb565},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D3DObject d3d;
        NullGfxSystem* system = tests::UseNullSystem(d3d);
        system->SetDisplayMode({800, 600, 60, GfxFormat::Rgb565});
        system->SetSupportedFormats(Ref, GfxUsage::RenderTarget, c.supported);
        system->SetSupportedFormats(Ref, GfxUsage::Texture, c.supported);
        // Hal supports no render-target format, so its choice must fall back to the desktop
        // format.
        system->SetSupportedFormats(Hal, GfxUsage::RenderTarget, {});
        ASSERT_EQ(d3d.Create(), S_OK);
        EXPECT_EQ(d3d.ChooseTargetFormat(Ref), c.expected);
        EXPECT_EQ(d3d.ChooseTextureFormat(Ref), c.expected);
        EXPECT_EQ(d3d.ChooseTargetFormat(Hal), GfxFormat::Rgb565);
    }
}

TEST(D3DObjectTest, NoDepthFormatMakesEveryCreationFail)
{
    D3DObject d3d;
    NullGfxSystem* system = tests::UseNullSystem(d3d);
    // Only a colour format is listed as depth-stencil capable, so no depth format can be chosen.
    // Every creation then fails, and all six pairs are still attempted.
    system->SetSupportedFormats(Hal, GfxUsage::DepthStencil, {GfxFormat::Rgb565});
    ASSERT_EQ(d3d.Create(), S_OK);
    EXPECT_EQ(d3d.ChooseDepthFormat(), GfxFormat::Unknown);
    std::unique_ptr<GfxDevice> device;
    EXPECT_EQ(d3d.CreateDevice(&device, nullptr, false), E_FAIL);
    EXPECT_EQ(system->Attempts().size(), 6u);
}

TEST(D3DObjectTest, MissingSystemShowsMessageAndFails)
{
    // The catcher collects message boxes so they can be checked. With no null system installed,
    // Create fails and exactly one box is recorded.
    tests::MessageBoxCatcher boxes;
    D3DObject d3d;
    EXPECT_EQ(d3d.Create(), E_FAIL);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // The expected text is built with Utf8ToCp932 so that it compares byte for byte with the
    // converted text the catcher records.
    EXPECT_EQ(boxes.boxes[0], "Vizu|" + Utf8ToCp932("Direct3D の作成に失敗しました。\nDirectX 8以上が必要です"));
    std::unique_ptr<GfxDevice> device;
    // After a failed Create, CreateDevice answers E_PENDING rather than E_FAIL, and the caps read
    // as zeros.
    EXPECT_EQ(d3d.CreateDevice(&device, nullptr, false), E_PENDING);
    EXPECT_EQ(d3d.GetCaps(Hal).maxTextureWidth, 0u);
}

class RenderDeviceTest : public ::testing::Test {
protected:
    // The order of steps matters. The null system must be installed before Create, and the device
    // must exist before LastDevice can return it. Init applies the default states, and
    // ClearRecords then drops those calls so that each test's call log starts empty.
    void SetUp() override
    {
        system = tests::UseNullSystem(d3d);
        ASSERT_EQ(d3d.Create(), S_OK);
        ASSERT_EQ(render.CreateDevice(d3d, nullptr), S_OK);
        device = system->LastDevice();
        ASSERT_EQ(render.Init(d3d.GetCaps(Hal)), S_OK);
        device->ClearRecords();
    }

    D3DObject d3d;
    NullGfxSystem* system = nullptr;
    RenderDevice render;
    NullGfxDevice* device = nullptr;
};

TEST_F(RenderDeviceTest, DefaultStates)
{
    struct Expect {
        GfxRenderState state;
        uint32_t value;
    };
    // These are the states Init is expected to leave: depth test on, no culling, source-alpha
    // blending, and an alpha test that passes alpha values of at least 16.
    const Expect states[] = {
        {GfxRenderState::ZEnable, 1},          {GfxRenderState::CullMode, GfxCullNone},
        {GfxRenderState::AlphaBlendEnable, 1}, {GfxRenderState::SrcBlend, GfxBlendSrcAlpha},
        {GfxRenderState::DestBlend, GfxBlendInvSrcAlpha}, {GfxRenderState::AlphaTestEnable, 1},
        {GfxRenderState::AlphaRef, 16},        {GfxRenderState::AlphaFunc, GfxCompareGreaterEqual},
    };
    // The state is streamed as an int so that a failure names which entry differed.
    for (const Expect& e : states)
        EXPECT_EQ(device->GetRenderState(e.state), e.value) << static_cast<int>(e.state);
    EXPECT_EQ(device->GetStageState(0, GfxStageState::AlphaOp), GfxOpModulate);
    EXPECT_EQ(device->GetStageState(0, GfxStageState::AlphaArg1), GfxArgTexture);
    EXPECT_EQ(device->GetStageState(0, GfxStageState::AlphaArg2), GfxArgDiffuse);
    EXPECT_EQ(device->GetStageState(0, GfxStageState::ColourOp), GfxOpModulate);
    EXPECT_EQ(device->GetStageState(0, GfxStageState::ColourArg2), GfxArgCurrent);
    EXPECT_EQ(device->GetStageState(0, GfxStageState::MinFilter), GfxFilterLinear);
    EXPECT_EQ(DeviceStates(*device).EnableAlphaBlend(GfxOpSelectArg1, 0), GfxOpModulate);
}

TEST_F(RenderDeviceTest, LostDeviceIsRestoredOnlyWhenItCanBeReset)
{
    // While the device reports Lost, IsLost is true and CheckDevice fails without making any
    // device call.
    device->SetDeviceState(GfxDeviceState::Lost);
    EXPECT_TRUE(render.IsLost());
    EXPECT_LT(render.CheckDevice(false), 0);
    EXPECT_TRUE(device->Calls().empty());

    // NotReset means the device can be reset. CheckDevice first discards managed resources, then
    // resets, then applies the default states again, which returns the CullMode changed here to
    // GfxCullNone.
    device->SetDeviceState(GfxDeviceState::NotReset);
    device->SetRenderState(GfxRenderState::CullMode, GfxCullClockwise);
    device->ClearRecords();
    EXPECT_EQ(render.CheckDevice(false), S_OK);
    std::vector<std::string> calls = device->Calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "DiscardManagedResources");
    EXPECT_EQ(calls[1], "Reset");
    EXPECT_EQ(device->GetRenderState(GfxRenderState::CullMode), GfxCullNone); // states applied again
    EXPECT_FALSE(render.IsLost());
}

TEST_F(RenderDeviceTest, ResetKeepsViewportOriginAndDepthRange)
{
    // A windowed reset sizes the viewport to the new back buffer while keeping the origin at 0 and
    // the depth range at 0 to 1.
    ASSERT_EQ(render.ResetWindowed(800, 600), S_OK);
    GfxViewport viewport = device->GetViewport();
    EXPECT_EQ(viewport.width, 800u);
    EXPECT_EQ(viewport.height, 600u);
    EXPECT_EQ(viewport.x, 0u);
    EXPECT_EQ(viewport.minZ, 0.0f);
    EXPECT_EQ(viewport.maxZ, 1.0f);
    EXPECT_EQ(device->GetPresentParams().backBufferWidth, 800u);
    EXPECT_TRUE(device->GetPresentParams().windowed);

    ASSERT_EQ(render.ResetFullscreen({1920, 1080, 60, GfxFormat::Xrgb8888}), S_OK);
    EXPECT_EQ(device->GetViewport().width, 1920u);
    EXPECT_FALSE(device->GetPresentParams().windowed);

    // One failing reset makes ResetWindowed return the device status as an HRESULT. The viewport
    // keeps the earlier fullscreen width of 1920.
    device->FailResets(1, GfxStatus::OutOfVideoMemory);
    EXPECT_EQ(render.ResetWindowed(640, 480), GfxResultCode(GfxStatus::OutOfVideoMemory));
    EXPECT_EQ(device->GetViewport().width, 1920u);
}

TEST_F(RenderDeviceTest, SceneAndFog)
{
    // The back colour is used both by the clear in BeginScene and as the fog colour.
    EXPECT_TRUE(render.SetBackColour(0xFF102030));
    // BeginScene(true) clears the target and depth together, with depth 1.0 and the back colour.
    ASSERT_EQ(render.BeginScene(true), S_OK);
    ASSERT_EQ(device->Clears().size(), 1u);
    EXPECT_EQ(device->Clears()[0].argb, 0xFF102030u);
    EXPECT_EQ(device->Clears()[0].flags, static_cast<uint32_t>(GfxClearTarget | GfxClearDepth));
    EXPECT_EQ(device->Clears()[0].z, 1.0f);
    // Opening a second scene before EndScene fails.
    EXPECT_LT(render.BeginScene(false), 0); // already open
    EXPECT_EQ(render.EndScene(), S_OK);
    EXPECT_EQ(render.Present(), S_OK);

    // SetFog(start, end) turns on linear vertex fog. FogEnd is stored as the bits of a float, so
    // it is read back through GfxBitsFloat.
    EXPECT_TRUE(render.SetFog(480.0f, 720.0f));
    EXPECT_EQ(device->GetRenderState(GfxRenderState::FogEnable), 1u);
    EXPECT_EQ(device->GetRenderState(GfxRenderState::FogColour), 0xFF102030u);
    EXPECT_EQ(GfxBitsFloat(device->GetRenderState(GfxRenderState::FogEnd)), 720.0f);
    EXPECT_EQ(device->GetRenderState(GfxRenderState::FogVertexMode), GfxFogLinear);
    // Changing the back colour while fog is on updates the fog colour too.
    EXPECT_TRUE(render.SetBackColour(0xFF000000));
    EXPECT_EQ(device->GetRenderState(GfxRenderState::FogColour), 0xFF000000u);
}

TEST(RenderDeviceWithoutDevice, RefusesEverything)
{
    // With no device created, every HRESULT call returns E_PENDING, the bool setters return false
    // and IsLost reports true.
    RenderDevice render;
    EXPECT_EQ(render.CheckDevice(true), E_PENDING);
    EXPECT_EQ(render.BeginScene(true), E_PENDING);
    EXPECT_EQ(render.EndScene(), E_PENDING);
    EXPECT_EQ(render.Present(), E_PENDING);
    EXPECT_EQ(render.DiscardResources(), E_PENDING);
    EXPECT_EQ(render.Init(GfxCaps()), E_PENDING);
    EXPECT_TRUE(render.IsLost());
    EXPECT_FALSE(render.SetFog(1, 2));
    EXPECT_FALSE(render.SetBackColour(0));
}

TEST(RenderDeviceCreation, FailureShowsMessage)
{
    tests::MessageBoxCatcher boxes;
    D3DObject d3d;
    NullGfxSystem* system = tests::UseNullSystem(d3d);
    // No pair can be created, so CreateDevice fails, shows one message box and leaves Device()
    // null.
    system->SetCreatablePairs({});
    ASSERT_EQ(d3d.Create(), S_OK);
    RenderDevice render;
    EXPECT_EQ(render.CreateDevice(d3d, nullptr), E_FAIL);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0], Utf8ToCp932("メッセージ|Direct3D の初期化に失敗しました"));
    EXPECT_EQ(render.Device(), nullptr);
}

} // namespace
} // namespace vorn2
