/*
 * Tests the null graphics back end, which keeps device state in memory and records frames instead
 * of drawing them. Devices come from a NullGfxSystem, whose LastDevice gives the test the
 * recording object behind the GfxDevice interface. Coverage spans starting and reset defaults,
 * state readback, transform order, scene pairing, draw validation, and which frame's records are
 * kept. It also covers creation and format tables, injected failures, and render targets whose
 * clear colour can be read back.
 */
#include "platform/gfx/null/NullGfx.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vorn2 {
namespace {

// Offsets go in row 3, as in a row-vector matrix. The other entries keep their defaults, which the
// transform test needs to be identity.
GfxMatrix Translation(float x, float y, float z)
{
    GfxMatrix matrix;
    matrix.m[3][0] = x;
    matrix.m[3][1] = y;
    matrix.m[3][2] = z;
    return matrix;
}

GfxMatrix Scaling(float x, float y, float z)
{
    GfxMatrix matrix;
    matrix.m[0][0] = x;
    matrix.m[1][1] = y;
    matrix.m[2][2] = z;
    return matrix;
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value.
std::unique_ptr<GfxDevice> MakeDevice(NullGfxSystem& system, bool depth = true)
{
    GfxPresentParams params;
    params.backBufferWidth = 640;
    params.backBufferHeight = 480;
    params.autoDepthStencil = depth;
    params.depthFormat = GfxFormat::Depth16;
    std::unique_ptr<GfxDevice> device;
    EXPECT_EQ(system.CreateDevice(GfxDeviceKind::Hardware, GfxVertexProcessing::Hardware, params, device),
              GfxStatus::Ok);
    return device;
}

TEST(NullGfx, NewDeviceStartsFromFixedFunctionDefaults)
{
    NullGfxSystem system;
    auto device = MakeDevice(system);
    struct Case {
        GfxRenderState state;
        uint32_t value;
    };
    // Defaults follow fixed-function rules: depth on, counter-clockwise culling, lighting on,
    // blending one and zero, and the fog end stored as the bits of 1.0f.
    const Case cases[] = {
        {GfxRenderState::ZEnable, 1},           {GfxRenderState::ZWriteEnable, 1},
        {GfxRenderState::CullMode, GfxCullCounterClockwise}, {GfxRenderState::ShadeMode, GfxShadeGouraud},
        {GfxRenderState::Lighting, 1},          {GfxRenderState::Ambient, 0},
        {GfxRenderState::AlphaBlendEnable, 0},  {GfxRenderState::SrcBlend, GfxBlendOne},
        {GfxRenderState::DestBlend, GfxBlendZero}, {GfxRenderState::AlphaFunc, GfxCompareAlways},
        {GfxRenderState::FogEnable, 0},         {GfxRenderState::FogEnd, GfxFloatBits(1.0f)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(device->GetRenderState(c.state), c.value) << static_cast<int>(c.state);
    // Stage 0 modulates colour and takes alpha from its first argument; stage 1 starts disabled.
    EXPECT_EQ(device->GetStageState(0, GfxStageState::ColourOp), GfxOpModulate);
    EXPECT_EQ(device->GetStageState(0, GfxStageState::AlphaOp), GfxOpSelectArg1);
    EXPECT_EQ(device->GetStageState(1, GfxStageState::ColourOp), GfxOpDisable);
    EXPECT_EQ(device->GetStageState(0, GfxStageState::AddressU), GfxAddressWrap);
    // The viewport starts at the back buffer size.
    GfxViewport viewport = device->GetViewport();
    EXPECT_EQ(viewport.width, 640u);
    EXPECT_EQ(viewport.height, 480u);
    EXPECT_FALSE(device->IsLightEnabled(0));

    auto withoutDepth = MakeDevice(system, false);
    // Without an automatic depth buffer, depth testing starts off.
    EXPECT_EQ(withoutDepth->GetRenderState(GfxRenderState::ZEnable), 0u);
}

TEST(NullGfx, StatesReadBackAndResetRestoresDefaults)
{
    NullGfxSystem system;
    auto device = MakeDevice(system);
    device->SetRenderState(GfxRenderState::AlphaRef, 16);
    device->SetRenderState(GfxRenderState::FogStart, GfxFloatBits(480.0f));
    device->SetStageState(0, GfxStageState::AlphaOp, GfxOpModulate);
    GfxMaterial material;
    material.emissive = {1, 0.5f, 0.25f, 1};
    material.power = 3;
    device->SetMaterial(material);
    GfxLight light;
    light.direction = {0.25f, -1, -0.7f};
    ASSERT_EQ(device->SetLight(0, light), GfxStatus::Ok);
    ASSERT_EQ(device->EnableLight(0, true), GfxStatus::Ok);
    // GfxMaxLights is one past the last valid light index.
    EXPECT_EQ(device->SetLight(GfxMaxLights, light), GfxStatus::InvalidCall);

    EXPECT_EQ(device->GetRenderState(GfxRenderState::AlphaRef), 16u);
    // Float states round-trip as their bit pattern.
    EXPECT_EQ(GfxBitsFloat(device->GetRenderState(GfxRenderState::FogStart)), 480.0f);
    EXPECT_EQ(device->GetStageState(0, GfxStageState::AlphaOp), GfxOpModulate);
    EXPECT_EQ(device->GetMaterial().emissive.g, 0.5f);
    EXPECT_EQ(device->GetMaterial().power, 3.0f);
    GfxLight read;
    ASSERT_TRUE(device->GetLight(0, read));
    EXPECT_EQ(read.direction.z, -0.7f);
    EXPECT_TRUE(device->IsLightEnabled(0));

    GfxPresentParams params = device->GetPresentParams();
    params.backBufferWidth = 800;
    params.backBufferHeight = 600;
    // Reset puts every state shown back to its default, turns the light off and sizes the viewport
    // to the new back buffer.
    ASSERT_EQ(device->Reset(params), GfxStatus::Ok);
    EXPECT_EQ(device->GetRenderState(GfxRenderState::AlphaRef), 0u);
    EXPECT_EQ(device->GetStageState(0, GfxStageState::AlphaOp), GfxOpSelectArg1);
    EXPECT_FALSE(device->IsLightEnabled(0));
    EXPECT_EQ(device->GetViewport().width, 800u);
    EXPECT_EQ(device->GetViewport().height, 600u);
}

TEST(NullGfx, MultiplyTransformAppliesTheGivenMatrixFirst)
{
    NullGfxSystem system;
    auto device = MakeDevice(system);
    device->SetTransform(GfxTransform::World, Translation(10, 20, 0));
    // The result is the given matrix times the current one, so with row vectors the scaling acts
    // before the translation; the reverse order would give an m[3][0] of 20.
    device->MultiplyTransform(GfxTransform::World, Scaling(2, 3, 1));
    // (1, 1) scaled to (2, 3), then moved to (12, 23).
    GfxMatrix world = device->GetTransform(GfxTransform::World);
    EXPECT_EQ(world.m[0][0], 2.0f);
    EXPECT_EQ(world.m[1][1], 3.0f);
    EXPECT_EQ(world.m[3][0], 10.0f);
    EXPECT_EQ(world.m[3][1], 20.0f);
    // Only the named transform changes, and the view stays identity.
    EXPECT_EQ(device->GetTransform(GfxTransform::View).m[3][0], 0.0f);
}

TEST(NullGfx, ScenesPairAndDrawsAreRecordedWithTheirState)
{
    NullGfxSystem system;
    auto device = MakeDevice(system);
    // The recording device behind the interface, whose records are read at the end.
    auto* null = system.LastDevice();
    // EndScene needs an open scene, and BeginScene cannot nest.
    EXPECT_EQ(device->EndScene(), GfxStatus::InvalidCall);
    EXPECT_EQ(device->BeginScene(), GfxStatus::Ok);
    EXPECT_EQ(device->BeginScene(), GfxStatus::InvalidCall);

    std::shared_ptr<GfxTexture> texture;
    ASSERT_EQ(device->CreateTexture(4, 2, GfxFormat::Argb8888, GfxUsage::Texture, texture), GfxStatus::Ok);
    device->SetTexture(0, texture);
    device->SetTransform(GfxTransform::World, Translation(5, 0, 0));
    const GfxVertexPosUv quad[4] = {{0, 0, 0, 0, 0}, {4, 0, 0, 1, 0}, {4, 2, 0, 1, 1}, {0, 2, 0, 0, 1}};
    // A fan of 2 triangles uses 4 vertices.
    ASSERT_EQ(device->DrawPrimitiveUp(GfxPrimitive::TriangleFan, GfxVertexLayout::PosUv, quad, 2), GfxStatus::Ok);

    std::shared_ptr<GfxVertexBuffer> vertices;
    std::shared_ptr<GfxIndexBuffer> indices;
    ASSERT_EQ(device->CreateVertexBuffer(GfxVertexLayout::PosNormalUv, 3, vertices), GfxStatus::Ok);
    ASSERT_EQ(device->CreateIndexBuffer(3, indices), GfxStatus::Ok);
    uint16_t* index = indices->Lock();
    index[0] = 2;
    index[1] = 1;
    index[2] = 0;
    indices->Unlock();
    // With 3 vertices named, the indices 2, 1 and 0 are all in range.
    ASSERT_EQ(device->DrawIndexedPrimitive(GfxPrimitive::TriangleList, *vertices, *indices, 0, 3, 0, 1),
              GfxStatus::Ok);
    // An index outside the named vertex range and a draw past the buffer are refused.
    EXPECT_EQ(device->DrawIndexedPrimitive(GfxPrimitive::TriangleList, *vertices, *indices, 0, 2, 0, 1),
              GfxStatus::InvalidCall);
    // A strip of 2 triangles needs 4 vertices, but the buffer holds only 3.
    EXPECT_EQ(device->DrawPrimitive(GfxPrimitive::TriangleStrip, *vertices, 0, 2), GfxStatus::InvalidCall);
    EXPECT_EQ(device->EndScene(), GfxStatus::Ok);

    // Refused draws are not recorded, which leaves the fan and the indexed list.
    ASSERT_EQ(null->Draws().size(), 2u);
    const NullGfxDraw& first = null->Draws()[0];
    EXPECT_EQ(first.primitive, GfxPrimitive::TriangleFan);
    // Vertices are recorded as bytes: four vertices of five floats, 20 bytes each.
    EXPECT_EQ(first.vertices.size(), 4u * 20u);
    // Each record keeps the texture and world transform in effect at the moment of its draw.
    EXPECT_EQ(first.texture, texture);
    EXPECT_EQ(first.world.m[3][0], 5.0f);
    EXPECT_EQ(null->Draws()[1].indices, (std::vector<uint16_t>{2, 1, 0}));
}

TEST(NullGfx, RecordsHoldTheLastFrameOnly)
{
    NullGfxSystem system;
    auto device = MakeDevice(system);
    auto* null = system.LastDevice();
    const GfxVertexPosUv quad[4] = {{0, 0, 0, 0, 0}, {4, 0, 0, 1, 0}, {4, 2, 0, 1, 1}, {0, 2, 0, 0, 1}};
    auto draw = [&] { device->DrawPrimitiveUp(GfxPrimitive::TriangleFan, GfxVertexLayout::PosUv, quad, 2); };
    // As the application draws a frame, with a render-target pass that
    // closes and reopens the scene in its middle.
    auto frame = [&](uint32_t colour, int draws) {
        device->Clear(GfxClearTarget, colour, 1.0f, 0);
        device->BeginScene();
        for (int i = 0; i < draws; ++i)
            draw();
        device->EndScene();
        device->BeginScene();
        draw();
        device->EndScene();
        device->Present();
    };
    draw(); // before any frame: kept until a frame after a present begins
    frame(0xFF000001, 1);
    // The early draw plus the two draws of this frame.
    EXPECT_EQ(null->Draws().size(), 3u);
    for (int i = 0; i < 1000; ++i)
        frame(0xFF000002, 3);
    frame(0xFF000003, 2);

    // One present per frame: 1 + 1000 + 1.
    EXPECT_EQ(null->PresentCount(), 1002);
    // Only the last frame's 2 + 1 draws remain, so the records stay bounded however many frames
    // pass.
    EXPECT_EQ(null->Draws().size(), 3u);
    ASSERT_EQ(null->Clears().size(), 1u);
    EXPECT_EQ(null->Clears()[0].argb, 0xFF000003u);
    const std::vector<std::string> calls = null->Calls();
    // The last frame's call list starts at its Clear and ends at its Present, with both of its
    // scenes in between.
    EXPECT_EQ(calls.front(), "Clear");
    EXPECT_EQ(calls.back(), "Present");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "BeginScene"), 2);
    // Between frames the presented frame stays readable; the next one replaces it.
    device->SetTexture(0, nullptr);
    EXPECT_EQ(null->Draws().size(), 3u);
    frame(0xFF000004, 0);
    // A frame with no draws in its first scene leaves only the draw from its second.
    EXPECT_EQ(null->Draws().size(), 1u);
}

TEST(NullGfx, DeviceCreationTriesOnlyCreatablePairs)
{
    NullGfxSystem system;
    // Only this pairing of device kind and vertex processing can be created.
    system.SetCreatablePairs({{GfxDeviceKind::Reference, GfxVertexProcessing::Software}});
    GfxPresentParams params;
    std::unique_ptr<GfxDevice> device;
    EXPECT_EQ(system.CreateDevice(GfxDeviceKind::Hardware, GfxVertexProcessing::Software, params, device),
              GfxStatus::Failed);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(system.CreateDevice(GfxDeviceKind::Reference, GfxVertexProcessing::Software, params, device),
              GfxStatus::Ok);
    ASSERT_NE(device, nullptr);
    // The failed attempt is counted along with the successful one.
    EXPECT_EQ(system.Attempts().size(), 2u);
    // A back buffer without a format takes the desktop's.
    EXPECT_EQ(device->GetPresentParams().backBufferFormat, GfxFormat::Xrgb8888);

    // A depth format the system does not know fails the creation.
    params.autoDepthStencil = true;
    params.depthFormat = GfxFormat::Depth15Stencil1;
    std::unique_ptr<GfxDevice> other;
    // Any status other than Ok passes here.
    EXPECT_NE(system.CreateDevice(GfxDeviceKind::Reference, GfxVertexProcessing::Software, params, other),
              GfxStatus::Ok);
}

TEST(NullGfx, FormatSupportFollowsTheConfiguredTables)
{
    NullGfxSystem system;
    // After this call, only Xrgb8888 counts as a render-target format for hardware devices.
    system.SetSupportedFormats(GfxDeviceKind::Hardware, GfxUsage::RenderTarget, {GfxFormat::Xrgb8888});
    struct Case {
        GfxUsage usage;
        GfxFormat format;
        bool supported;
    };
    const Case cases[] = {
        {GfxUsage::RenderTarget, GfxFormat::Argb8888, false}, {GfxUsage::RenderTarget, GfxFormat::Xrgb8888, true},
        {GfxUsage::Texture, GfxFormat::Argb4444, true},       {GfxUsage::Texture, GfxFormat::Argb8332, false},
        {GfxUsage::DepthStencil, GfxFormat::Depth16, true},   {GfxUsage::DepthStencil, GfxFormat::Depth15Stencil1, false},
    };
    // The texture and depth checks show the defaults: Argb4444 and Depth16 are supported, Argb8332
    // and Depth15Stencil1 are not.
    for (const Case& c : cases)
        EXPECT_EQ(system.CheckFormat(GfxDeviceKind::Hardware, GfxFormat::Xrgb8888, c.usage, c.format), c.supported)
            << static_cast<int>(c.format);
}

TEST(NullGfx, RequestedFailuresComeBackThenStop)
{
    NullGfxSystem system;
    auto device = MakeDevice(system);
    auto* null = system.LastDevice();
    // The next two texture creations fail with the given status, and creation works again after
    // that.
    null->FailTextureCreations(2, GfxStatus::OutOfVideoMemory);
    std::shared_ptr<GfxTexture> texture;
    EXPECT_EQ(device->CreateTexture(8, 8, GfxFormat::Argb8888, GfxUsage::Texture, texture),
              GfxStatus::OutOfVideoMemory);
    EXPECT_EQ(device->CreateTexture(8, 8, GfxFormat::Argb8888, GfxUsage::Texture, texture),
              GfxStatus::OutOfVideoMemory);
    // A failed creation leaves the output empty.
    EXPECT_EQ(texture, nullptr);
    EXPECT_EQ(device->CreateTexture(8, 8, GfxFormat::Argb8888, GfxUsage::Texture, texture), GfxStatus::Ok);
    // A width of 8192 is refused as an invalid call, separately from any injected failure.
    EXPECT_EQ(device->CreateTexture(8192, 8, GfxFormat::Argb8888, GfxUsage::Texture, texture),
              GfxStatus::InvalidCall);

    // Reset failures are injected the same way, here just one.
    null->FailResets(1, GfxStatus::OutOfMemory);
    EXPECT_EQ(device->Reset(device->GetPresentParams()), GfxStatus::OutOfMemory);
    EXPECT_EQ(device->Reset(device->GetPresentParams()), GfxStatus::Ok);

    // The injected device state reads back through CheckState until a successful Reset clears it.
    null->SetDeviceState(GfxDeviceState::NotReset);
    EXPECT_EQ(device->CheckState(), GfxDeviceState::NotReset);
    EXPECT_EQ(device->Reset(device->GetPresentParams()), GfxStatus::Ok);
    EXPECT_EQ(device->CheckState(), GfxDeviceState::Ok);
}

TEST(NullGfx, RenderTargetsTakeTheViewportAndReadBackTheirClearColour)
{
    NullGfxSystem system;
    auto device = MakeDevice(system);
    std::shared_ptr<GfxTexture> plain;
    std::shared_ptr<GfxTexture> target;
    ASSERT_EQ(device->CreateTexture(16, 8, GfxFormat::Argb8888, GfxUsage::Texture, plain), GfxStatus::Ok);
    ASSERT_EQ(device->CreateTexture(32, 16, GfxFormat::Argb8888, GfxUsage::RenderTarget, target), GfxStatus::Ok);
    // Only textures created with render-target usage can be bound as targets, and such textures
    // cannot be locked.
    EXPECT_EQ(device->SetRenderTarget(plain, GfxFormat::Unknown), GfxStatus::InvalidCall);
    GfxLockedRect locked;
    EXPECT_FALSE(target->Lock(locked));

    // Binding a target sizes the viewport to it and records its depth format; binding null returns
    // to the 640-wide back buffer.
    ASSERT_EQ(device->SetRenderTarget(target, GfxFormat::Depth16), GfxStatus::Ok);
    EXPECT_EQ(device->GetViewport().width, 32u);
    EXPECT_EQ(system.LastDevice()->GetRenderTargetDepthFormat(), GfxFormat::Depth16);
    device->Clear(GfxClearTarget, 0x80FF4020, 1.0f, 0);
    ASSERT_EQ(device->SetRenderTarget(nullptr, GfxFormat::Unknown), GfxStatus::Ok);
    EXPECT_EQ(device->GetViewport().width, 640u);

    GfxImage image;
    // The target keeps the colour it was cleared with: ARGB 0x80FF4020 reads back as the RGBA
    // bytes FF, 40, 20, 80, four bytes per pixel.
    ASSERT_EQ(device->ReadPixels(target, image), GfxStatus::Ok);
    ASSERT_EQ(image.rgba.size(), 32u * 16u * 4u);
    EXPECT_EQ(image.rgba[0], 0xFF);
    EXPECT_EQ(image.rgba[1], 0x40);
    EXPECT_EQ(image.rgba[2], 0x20);
    EXPECT_EQ(image.rgba[3], 0x80);
}

} // namespace
} // namespace vorn2
