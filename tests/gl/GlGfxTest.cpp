#include "support/GlTestDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

namespace vorn2 {
namespace {

constexpr uint32_t Width = 64;
constexpr uint32_t Height = 48;

class GlGfx : public testing::Test, protected tests::GlTestDevice {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no display";
        ASSERT_EQ(OpenGl(Width, Height, true), "");
        ASSERT_EQ(device->GetViewport().width, Width);
        ASSERT_EQ(device->GetViewport().height, Height);
        device->SetRenderState(GfxRenderState::Lighting, 0);
        device->SetRenderState(GfxRenderState::CullMode, GfxCullNone);
    }

    void SetPixelProjection()
    {
        GfxMatrix projection;
        GfxViewport viewport = device->GetViewport();
        projection.m[0][0] = 2.0f / float(viewport.width);
        projection.m[1][1] = -2.0f / float(viewport.height);
        projection.m[3][0] = -1.0f;
        projection.m[3][1] = 1.0f;
        device->SetTransform(GfxTransform::Projection, projection);
    }

    static uint32_t Pixel(const GfxImage& image, uint32_t x, uint32_t y)
    {
        const uint8_t* p = &image.rgba[(size_t(y) * image.width + x) * 4];
        return uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }

    // A solid quad over the pixel rectangle [left, right) x [top, bottom)
    // through an orthographic projection whose pixels are whole numbers, like the 2D canvas.
    void DrawPixelQuad(float left, float top, float right, float bottom, float z, uint32_t argb)
    {
        SetPixelProjection();
        // Pixel centres sit on whole numbers: a pixel's area runs from -0.5 to +0.5 around it.
        const GfxVertexPosColourUv quad[4] = {
            {left - 0.5f, top - 0.5f, z, argb, 0, 0},
            {right - 0.5f, top - 0.5f, z, argb, 1, 0},
            {right - 0.5f, bottom - 0.5f, z, argb, 1, 1},
            {left - 0.5f, bottom - 0.5f, z, argb, 0, 1},
        };
        ASSERT_EQ(device->DrawPrimitiveUp(GfxPrimitive::TriangleFan, GfxVertexLayout::PosColourUv, quad, 2),
                  GfxStatus::Ok);
    }

};

TEST_F(GlGfx, ClearsAndDrawsATransformedTriangleReadBackTopDown)
{
    ASSERT_EQ(device->Clear(GfxClearTarget | GfxClearDepth, 0xFF0080FF, 1.0f, 0), GfxStatus::Ok);
    ASSERT_EQ(device->BeginScene(), GfxStatus::Ok);
    // A triangle in the unit square moved into the top-left quarter of the screen by the world transform.
    GfxMatrix world;
    world.m[0][0] = 0.5f;
    world.m[1][1] = 0.5f;
    world.m[3][0] = -0.5f;
    world.m[3][1] = 0.5f;
    device->SetTransform(GfxTransform::World, world);
    const GfxVertexPosColourUv triangle[3] = {
        {-1, 1, 0.5f, 0xFFFF0000, 0, 0}, {1, 1, 0.5f, 0xFFFF0000, 0, 0}, {-1, -1, 0.5f, 0xFFFF0000, 0, 0}};
    ASSERT_EQ(device->DrawPrimitiveUp(GfxPrimitive::TriangleList, GfxVertexLayout::PosColourUv, triangle, 1),
              GfxStatus::Ok);
    ASSERT_EQ(device->EndScene(), GfxStatus::Ok);

    GfxImage image;
    ASSERT_EQ(device->ReadPixels(nullptr, image), GfxStatus::Ok);
    ASSERT_EQ(image.width, Width);
    ASSERT_EQ(image.height, Height);
    EXPECT_EQ(Pixel(image, 2, 2), 0xFFFF0000u);                  // inside the triangle, top left
    EXPECT_EQ(Pixel(image, Width / 2 - 3, 1), 0xFFFF0000u);      // along its top edge
    EXPECT_EQ(Pixel(image, Width / 2 - 3, Height / 2 - 3), 0xFF0080FFu); // past its diagonal
    EXPECT_EQ(Pixel(image, Width - 2, Height - 2), 0xFF0080FFu); // the cleared rest
    EXPECT_EQ(device->Present(), GfxStatus::Ok);
}

TEST_F(GlGfx, PixelRectanglesLandOnExactPixelsAndDepthTestsNearerFirst)
{
    ASSERT_EQ(device->Clear(GfxClearTarget | GfxClearDepth, 0xFF000000, 1.0f, 0), GfxStatus::Ok);
    device->SetRenderState(GfxRenderState::ZEnable, 1);
    DrawPixelQuad(10, 10, 20, 20, 0.25f, 0xFF00FF00); // near
    DrawPixelQuad(15, 15, 30, 30, 0.75f, 0xFF0000FF); // far, drawn later
    GfxImage image;
    ASSERT_EQ(device->ReadPixels(nullptr, image), GfxStatus::Ok);
    struct Case {
        uint32_t x, y, argb;
    };
    const Case cases[] = {
        {9, 10, 0xFF000000},  {10, 10, 0xFF00FF00}, {19, 19, 0xFF00FF00}, {20, 15, 0xFF0000FF},
        {29, 29, 0xFF0000FF}, {30, 29, 0xFF000000}, {29, 30, 0xFF000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Pixel(image, c.x, c.y), c.argb) << c.x << "," << c.y;
}

// Pixel quads run clockwise on the screen: the front faces of the
// counter-clockwise culling that models and lands are drawn with, on the
// back buffer and in a texture target alike.
TEST_F(GlGfx, CullingRemovesTheFacesTurningTheNamedWayOnTheScreen)
{
    std::shared_ptr<GfxTexture> target;
    ASSERT_EQ(device->CreateTexture(32, 32, GfxFormat::Argb8888, GfxUsage::RenderTarget, target), GfxStatus::Ok);
    for (const std::shared_ptr<GfxTexture>& surface : {std::shared_ptr<GfxTexture>(), target}) {
        SCOPED_TRACE(surface ? "texture target" : "back buffer");
        ASSERT_EQ(device->SetRenderTarget(surface, GfxFormat::Unknown), GfxStatus::Ok);
        for (uint32_t cull : {GfxCullCounterClockwise, GfxCullClockwise}) {
            ASSERT_EQ(device->Clear(GfxClearTarget | GfxClearDepth, 0xFF000000, 1.0f, 0), GfxStatus::Ok);
            device->SetRenderState(GfxRenderState::CullMode, cull);
            DrawPixelQuad(4, 4, 12, 12, 0.5f, 0xFF00FF00);
            GfxImage image;
            ASSERT_EQ(device->ReadPixels(surface, image), GfxStatus::Ok);
            EXPECT_EQ(Pixel(image, 8, 8), cull == GfxCullCounterClockwise ? 0xFF00FF00u : 0xFF000000u) << cull;
        }
    }
    device->SetRenderState(GfxRenderState::CullMode, GfxCullNone);
    ASSERT_EQ(device->SetRenderTarget(nullptr, GfxFormat::Unknown), GfxStatus::Ok);
}

TEST_F(GlGfx, RenderTargetRoundTripKeepsOrientationAndEdgeBrightness)
{
    std::shared_ptr<GfxTexture> target;
    ASSERT_EQ(device->CreateTexture(32, 32, GfxFormat::Argb8888, GfxUsage::RenderTarget, target), GfxStatus::Ok);
    ASSERT_EQ(device->SetRenderTarget(target, GfxFormat::Depth16), GfxStatus::Ok);
    EXPECT_EQ(device->GetViewport().width, 32u);
    ASSERT_EQ(device->Clear(GfxClearTarget | GfxClearDepth, 0x00000000, 1.0f, 0), GfxStatus::Ok);
    device->SetRenderState(GfxRenderState::AlphaBlendEnable, 1);
    device->SetRenderState(GfxRenderState::SrcBlend, GfxBlendSrcAlpha);
    device->SetRenderState(GfxRenderState::DestBlend, GfxBlendInvSrcAlpha);
    DrawPixelQuad(0, 0, 16, 8, 0.5f, 0xFFFF0000);  // opaque red band at the top
    DrawPixelQuad(0, 24, 32, 32, 0.5f, 0x80FFFFFF); // half-covered white at the bottom

    GfxImage inside;
    ASSERT_EQ(device->ReadPixels(target, inside), GfxStatus::Ok);
    EXPECT_EQ(Pixel(inside, 1, 1), 0xFFFF0000u);
    EXPECT_EQ(Pixel(inside, 20, 1), 0x00000000u);
    uint32_t half = Pixel(inside, 5, 28);
    EXPECT_NEAR(double(half >> 24), 128.0, 2.0);         // coverage kept as alpha
    EXPECT_NEAR(double((half >> 16) & 0xFF), 128.0, 2.0); // colour carries its coverage

    // Draw the target on a grey back buffer: the top stays on top, and the
    // half-covered white brightens the grey instead of darkening it.
    ASSERT_EQ(device->SetRenderTarget(nullptr, GfxFormat::Unknown), GfxStatus::Ok);
    EXPECT_EQ(device->GetViewport().width, Width);
    ASSERT_EQ(device->Clear(GfxClearTarget | GfxClearDepth, 0xFF808080, 1.0f, 0), GfxStatus::Ok);
    device->SetTexture(0, target);
    device->SetStageState(0, GfxStageState::MinFilter, GfxFilterPoint);
    device->SetStageState(0, GfxStageState::MagFilter, GfxFilterPoint);
    device->SetStageState(0, GfxStageState::AlphaOp, GfxOpModulate);
    device->SetStageState(0, GfxStageState::AlphaArg2, GfxArgDiffuse);
    DrawPixelQuad(0, 0, 32, 32, 0.5f, 0xFFFFFFFF);
    GfxImage screen;
    ASSERT_EQ(device->ReadPixels(nullptr, screen), GfxStatus::Ok);
    EXPECT_EQ(Pixel(screen, 1, 1), 0xFFFF0000u);
    EXPECT_EQ(Pixel(screen, 20, 1), 0xFF808080u);
    uint32_t blended = Pixel(screen, 5, 28);
    EXPECT_NEAR(double((blended >> 16) & 0xFF), 192.0, 3.0); // white over grey at half coverage
    EXPECT_EQ(Pixel(screen, 40, 40), 0xFF808080u);
}

TEST_F(GlGfx, TexturesFilledFromMemorySampleWithTheirTopRowFirst)
{
    std::shared_ptr<GfxTexture> texture;
    ASSERT_EQ(device->CreateTexture(2, 2, GfxFormat::Argb8888, GfxUsage::Texture, texture), GfxStatus::Ok);
    const uint8_t rgba[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    ASSERT_TRUE(texture->Fill(rgba, 8));
    ASSERT_EQ(device->Clear(GfxClearTarget, 0xFF000000, 1.0f, 0), GfxStatus::Ok);
    device->SetTexture(0, texture);
    device->SetStageState(0, GfxStageState::ColourOp, GfxOpSelectArg1);
    const GfxVertexScreenColourUv quad[4] = {
        {0, 0, 0, 1, 0xFFFFFFFF, 0, 0}, {16, 0, 0, 1, 0xFFFFFFFF, 1, 0},
        {16, 16, 0, 1, 0xFFFFFFFF, 1, 1}, {0, 16, 0, 1, 0xFFFFFFFF, 0, 1}};
    ASSERT_EQ(device->DrawPrimitiveUp(GfxPrimitive::TriangleFan, GfxVertexLayout::ScreenColourUv, quad, 2),
              GfxStatus::Ok);
    GfxImage image;
    ASSERT_EQ(device->ReadPixels(nullptr, image), GfxStatus::Ok);
    EXPECT_EQ(Pixel(image, 3, 3), 0xFFFF0000u);
    EXPECT_EQ(Pixel(image, 12, 3), 0xFF00FF00u);
    EXPECT_EQ(Pixel(image, 3, 12), 0xFF0000FFu);
    EXPECT_EQ(Pixel(image, 12, 12), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(image, 20, 3), 0xFF000000u);
}

// The device passes on only what changed between draws: each draw must still
// see the one state of a group, or the one matrix, that changed before it.
TEST_F(GlGfx, EachDrawSeesTheStateOrMatrixChangedJustBeforeIt)
{
    ASSERT_EQ(device->Clear(GfxClearTarget | GfxClearDepth, 0xFF000000, 1.0f, 0), GfxStatus::Ok);
    DrawPixelQuad(0, 0, 16, 16, 0.25f, 0xFF00FF00);
    device->SetRenderState(GfxRenderState::ZFunc, GfxCompareAlways);
    DrawPixelQuad(0, 0, 8, 16, 0.75f, 0xFFFF0000); // farther, passes anyway
    device->SetRenderState(GfxRenderState::ZFunc, GfxCompareLessEqual);
    DrawPixelQuad(8, 0, 16, 16, 0.75f, 0xFF0000FF); // farther, fails
    for (float shift : {20.0f, 30.0f}) {
        GfxMatrix world;
        world.m[3][0] = shift;
        device->SetTransform(GfxTransform::World, world);
        DrawPixelQuad(0, 20, 8, 28, 0.5f, 0xFFFFFFFF);
    }

    GfxImage image;
    ASSERT_EQ(device->ReadPixels(nullptr, image), GfxStatus::Ok);
    const struct {
        uint32_t x, y, argb;
    } cases[] = {
        {4, 8, 0xFFFF0000u},  {12, 8, 0xFF00FF00u}, {24, 24, 0xFFFFFFFFu},
        {34, 24, 0xFFFFFFFFu}, {29, 24, 0xFF000000u}, {4, 24, 0xFF000000u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Pixel(image, c.x, c.y), c.argb) << c.x << "," << c.y;
}

// Quads of one texture drawn in a row reach the driver as one draw; another
// texture, another world transform or new pixels start the next draw, and
// the quads stay in the order they were drawn in.
TEST_F(GlGfx, QuadsOfOneTextureShareADriverDrawAndKeepTheirOrder)
{
    std::shared_ptr<GfxTexture> red;
    std::shared_ptr<GfxTexture> blue;
    const uint8_t redPixel[4] = {255, 0, 0, 255};
    const uint8_t bluePixel[4] = {0, 0, 255, 255};
    const uint8_t greenPixel[4] = {0, 255, 0, 255};
    for (auto [texture, pixel] : {std::pair{&red, redPixel}, std::pair{&blue, bluePixel}}) {
        ASSERT_EQ(device->CreateTexture(1, 1, GfxFormat::Argb8888, GfxUsage::Texture, *texture), GfxStatus::Ok);
        ASSERT_TRUE((*texture)->Fill(pixel, 4));
    }
    ASSERT_EQ(device->Clear(GfxClearTarget | GfxClearDepth, 0xFF000000, 1.0f, 0), GfxStatus::Ok);
    device->SetStageState(0, GfxStageState::ColourOp, GfxOpSelectArg1);
    const GfxCounters before = device->Counters();
    auto draw = [this](const std::shared_ptr<GfxTexture>& texture, float left, float down) {
        GfxMatrix world;
        world.m[3][1] = down;
        device->SetTransform(GfxTransform::World, world);
        device->SetTexture(0, texture);
        DrawPixelQuad(left, 0, left + 8, 8, 0.5f, 0xFFFFFFFF);
    };
    draw(red, 0, 0);
    draw(red, 8, 0);   // joins the first
    draw(blue, 12, 0); // over the second
    draw(red, 16, 0);  // over the blue one
    draw(red, 0, 10);  // moved by the world transform
    ASSERT_TRUE(red->Fill(greenPixel, 4));
    draw(red, 8, 10); // the new pixels; the quads before keep the old ones

    GfxImage image;
    ASSERT_EQ(device->ReadPixels(nullptr, image), GfxStatus::Ok);
    EXPECT_EQ(device->Counters().draws - before.draws, 6u);
    EXPECT_EQ(device->Counters().driverDraws - before.driverDraws, 5u);
    const struct {
        uint32_t x, y, argb;
    } cases[] = {
        {4, 4, 0xFFFF0000u},  {10, 4, 0xFFFF0000u},  {14, 4, 0xFF0000FFu},  {18, 4, 0xFFFF0000u},
        {22, 4, 0xFFFF0000u}, {26, 4, 0xFF000000u},  {4, 14, 0xFFFF0000u}, {12, 14, 0xFF00FF00u},
        {20, 14, 0xFF000000u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Pixel(image, c.x, c.y), c.argb) << c.x << "," << c.y;
}

// Address modes are stage states here but each GL texture's own state: a
// texture drawn again after another one must take the stage's modes anew.
TEST_F(GlGfx, TexturesDrawnInTurnTakeTheStagesAddressModes)
{
    std::shared_ptr<GfxTexture> first;
    std::shared_ptr<GfxTexture> second;
    const uint8_t redGreen[8] = {255, 0, 0, 255, 0, 255, 0, 255};
    for (auto* texture : {&first, &second}) {
        ASSERT_EQ(device->CreateTexture(2, 1, GfxFormat::Argb8888, GfxUsage::Texture, *texture), GfxStatus::Ok);
        ASSERT_TRUE((*texture)->Fill(redGreen, 8));
    }
    ASSERT_EQ(device->Clear(GfxClearTarget | GfxClearDepth, 0xFF000000, 1.0f, 0), GfxStatus::Ok);
    device->SetStageState(0, GfxStageState::ColourOp, GfxOpSelectArg1);
    // u runs 0..2 over 16 pixels: the texture repeats when wrapped, its green edge goes on when clamped.
    auto drawBand = [this](const std::shared_ptr<GfxTexture>& texture, uint32_t address, float top) {
        device->SetStageState(0, GfxStageState::AddressU, address);
        device->SetTexture(0, texture);
        const GfxVertexScreenColourUv band[4] = {{0, top, 0, 1, 0xFFFFFFFF, 0, 0},
                                                 {16, top, 0, 1, 0xFFFFFFFF, 2, 0},
                                                 {16, top + 4, 0, 1, 0xFFFFFFFF, 2, 1},
                                                 {0, top + 4, 0, 1, 0xFFFFFFFF, 0, 1}};
        ASSERT_EQ(device->DrawPrimitiveUp(GfxPrimitive::TriangleFan, GfxVertexLayout::ScreenColourUv, band, 2),
                  GfxStatus::Ok);
    };
    drawBand(first, GfxAddressClamp, 0);
    drawBand(second, GfxAddressWrap, 4);
    drawBand(first, GfxAddressWrap, 8);

    GfxImage image;
    ASSERT_EQ(device->ReadPixels(nullptr, image), GfxStatus::Ok);
    EXPECT_EQ(Pixel(image, 10, 2), 0xFF00FF00u);  // clamped
    EXPECT_EQ(Pixel(image, 10, 6), 0xFFFF0000u);  // wrapped
    EXPECT_EQ(Pixel(image, 10, 10), 0xFFFF0000u); // the first texture again, now wrapped
    EXPECT_EQ(Pixel(image, 6, 10), 0xFF00FF00u);
}

// Buffers live in GL buffer objects: a refill after a draw must reach the next
// draw, and an index refilled out of range must still be refused.
TEST_F(GlGfx, BuffersDrawWhatTheyHoldAfterEachRefill)
{
    std::shared_ptr<GfxVertexBuffer> vertices;
    std::shared_ptr<GfxIndexBuffer> indices;
    ASSERT_EQ(device->CreateVertexBuffer(GfxVertexLayout::PosColourUv, 4, vertices), GfxStatus::Ok);
    ASSERT_EQ(device->CreateIndexBuffer(6, indices), GfxStatus::Ok);
    auto fill = [&](float left, uint32_t argb, uint16_t lastIndex) {
        auto* corners = static_cast<GfxVertexPosColourUv*>(vertices->Lock());
        const float xs[4] = {left, left + 8, left + 8, left};
        const float ys[4] = {0, 0, 8, 8};
        for (int i = 0; i < 4; ++i)
            corners[i] = {xs[i] - 0.5f, ys[i] - 0.5f, 0.5f, argb, 0, 0};
        vertices->Unlock();
        const uint16_t list[6] = {0, 1, 2, 0, 2, lastIndex};
        std::copy(list, list + 6, indices->Lock());
        indices->Unlock();
    };
    ASSERT_EQ(device->Clear(GfxClearTarget | GfxClearDepth, 0xFF000000, 1.0f, 0), GfxStatus::Ok);
    SetPixelProjection();
    const GfxCounters before = device->Counters();
    fill(0, 0xFFFF0000, 3);
    ASSERT_EQ(device->DrawPrimitive(GfxPrimitive::TriangleFan, *vertices, 0, 2), GfxStatus::Ok);
    fill(8, 0xFF0000FF, 3);
    ASSERT_EQ(device->DrawIndexedPrimitive(GfxPrimitive::TriangleList, *vertices, *indices, 0, 4, 0, 2),
              GfxStatus::Ok);
    fill(16, 0xFF00FF00, 4);
    EXPECT_EQ(device->DrawIndexedPrimitive(GfxPrimitive::TriangleList, *vertices, *indices, 0, 4, 0, 2),
              GfxStatus::InvalidCall);
    EXPECT_EQ(device->Counters().draws - before.draws, 2u);

    GfxImage image;
    ASSERT_EQ(device->ReadPixels(nullptr, image), GfxStatus::Ok);
    EXPECT_EQ(Pixel(image, 4, 4), 0xFFFF0000u);
    EXPECT_EQ(Pixel(image, 12, 4), 0xFF0000FFu);
    EXPECT_EQ(Pixel(image, 20, 4), 0xFF000000u);
}

} // namespace
} // namespace vorn2
