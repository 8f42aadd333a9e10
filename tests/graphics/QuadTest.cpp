/*
 * Tests for Quad, which turns a plane on a texture into four textured corners, and for state
 * guards that restore device state when they leave scope. Corners are checked against hand-worked
 * positions and texel coordinates for mirrored, odd-sized, turned and offset planes.
 * BuildUnitHeight and DrawBetween are checked through the null device's recorded draws and calls.
 */
#include "graphics/Quad.h"

#include "GraphicsTestSupport.h"
#include "graphics/StateGuards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace vorn2 {
namespace {

using tests::MakeNullDevice;

// Expected x, y, u and v of one corner; z is checked as 0 separately.
struct Corner {
    float x, y, u, v;
};

TEST(Quad, BuildsCornersAndTexelsFromAPlane)
{
    auto device = MakeNullDevice();
    Texture texture;
    ASSERT_EQ(texture.Create(device.get(), 256, 256, GfxFormat::Argb8888, GfxUsage::Texture), S_OK);
    struct Case {
        const char* name;
        Plane plane;
        Corner corners[4]; // top-left, top-right, bottom-right, bottom-left
    };
    // Corners hang from the bottom centre. On a 256 texture, x = 64, w = 32, h = 48 gives x
    // -16..16, y -48..0, u 0.25 to 0.375 and v 0 to 0.1875. A negative w or h swaps texel
    // coordinates, not corners. An odd width 5 halves to 2 for the corners while u still spans 5
    // texels. The turn counts half turns: 1.0 takes (-2,-2) to (2,2) before the offset (10,1) is
    // added.
    const Case cases[] = {
        {"upright",
         {64, 0, 32, 48, 0, 0, 0.0f},
         {{-16, -48, 0.25f, 0}, {16, -48, 0.375f, 0}, {16, 0, 0.375f, 0.1875f}, {-16, 0, 0.25f, 0.1875f}}},
        {"mirrored left to right",
         {64, 0, -32, 48, 0, 0, 0.0f},
         {{-16, -48, 0.375f, 0}, {16, -48, 0.25f, 0}, {16, 0, 0.25f, 0.1875f}, {-16, 0, 0.375f, 0.1875f}}},
        {"mirrored top to bottom",
         {64, 0, 32, -48, 0, 0, 0.0f},
         {{-16, -48, 0.25f, 0.1875f}, {16, -48, 0.375f, 0.1875f}, {16, 0, 0.375f, 0}, {-16, 0, 0.25f, 0}}},
        {"odd width is one narrower", {0, 0, 5, 2, 0, 0, 0.0f}, {{-2, -2, 0, 0}, {2, -2, 5 / 256.0f, 0}, {2, 0, 5 / 256.0f, 2 / 256.0f}, {-2, 0, 0, 2 / 256.0f}}},
        {"half turn, then the offset",
         {0, 0, 4, 2, 10, 1, 1.0f},
         {{12, 3, 0, 0}, {8, 3, 4 / 256.0f, 0}, {8, 1, 4 / 256.0f, 2 / 256.0f}, {12, 1, 0, 2 / 256.0f}}},
        {"negative turn counts from two",
         {0, 0, 4, 2, 0, 0, -0.5f},
         {{-2, 2, 0, 0}, {-2, -2, 4 / 256.0f, 0}, {0, -2, 4 / 256.0f, 2 / 256.0f}, {0, 2, 0, 2 / 256.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Quad quad;
        quad.Build(c.plane, texture);
        EXPECT_EQ(quad.texture, texture.Get());
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(quad.corners[i].x, c.corners[i].x, 1e-4) << "corner " << i;
            EXPECT_NEAR(quad.corners[i].y, c.corners[i].y, 1e-4) << "corner " << i;
            EXPECT_FLOAT_EQ(quad.corners[i].z, 0.0f);
            EXPECT_FLOAT_EQ(quad.corners[i].u, c.corners[i].u) << "corner " << i;
            EXPECT_FLOAT_EQ(quad.corners[i].v, c.corners[i].v) << "corner " << i;
        }
    }
    // -0.5 and 1.5 are the same turn.
    Quad negative;
    negative.Build({0, 0, 6, 4, 0, 0, -0.5f}, texture);
    Quad positive;
    positive.Build({0, 0, 6, 4, 0, 0, 1.5f}, texture);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(negative.corners[i].x, positive.corners[i].x, 1e-5);
        EXPECT_NEAR(negative.corners[i].y, positive.corners[i].y, 1e-5);
    }
}

TEST(Quad, UnitHeightAndDrawingBetweenPoints)
{
    auto device = MakeNullDevice();
    Texture texture;
    ASSERT_EQ(texture.Create(device.get(), 64, 64, GfxFormat::Argb8888, GfxUsage::Texture), S_OK);

    Quad quad;
    quad.Build({0, 0, 8, 8, 0, 0, 0.0f}, texture);
    Quad before = quad;
    // A zero height or a null texture makes BuildUnitHeight return false and leave the quad as it
    // was.
    EXPECT_FALSE(quad.BuildUnitHeight({0, 0, 16, 0, 0, 0, 0.0f}, texture.Get()));
    EXPECT_FALSE(quad.BuildUnitHeight({0, 0, 16, 32, 0, 0, 0.0f}, nullptr));
    EXPECT_EQ(quad.corners[0].x, before.corners[0].x);
    EXPECT_EQ(quad.corners[0].y, before.corners[0].y);

    // The height becomes one unit whatever h is, while the width stays 16 pixels, so the corners
    // reach ±8.
    ASSERT_TRUE(quad.BuildUnitHeight({0, 0, 16, 32, 0, 0, 0.0f}, texture.Get()));
    EXPECT_FLOAT_EQ(quad.corners[0].x, -8.0f); // width stays in plane pixels
    EXPECT_FLOAT_EQ(quad.corners[0].y, -1.0f);
    EXPECT_FLOAT_EQ(quad.corners[2].y, 0.0f);
    ASSERT_TRUE(quad.BuildUnitHeight({0, 0, 16, -32, 0, 0, 0.0f}, texture.Get()));
    EXPECT_FLOAT_EQ(quad.corners[0].y, 1.0f); // the sign of h is kept

    // A 4 by 2 plane on the 64 texture: its width sets how wide the drawn strip is across the
    // line.
    ASSERT_TRUE(quad.BuildUnitHeight({0, 0, 4, 2, 0, 0, 0.0f}, texture.Get()));
    // Clears earlier records so Draws() holds only what DrawBetween issues.
    device->ClearRecords();
    // A road from (1, 2, 0) ten units along +x: the picture runs from one end to the other.
    ASSERT_EQ(quad.DrawBetween(device.get(), {1, 2, 0}, {11, 2, 0}), S_OK);
    ASSERT_EQ(device->Draws().size(), 1u);
    std::vector<GfxVertexPosUv> vertices = tests::PosUvVertices(device->Draws()[0]);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const GfxVertexPosUv& v : vertices) {
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y);
        maxY = std::max(maxY, v.y);
    }
    EXPECT_NEAR(minX, 1.0f, 1e-4);
    EXPECT_NEAR(maxX, 11.0f, 1e-4);
    EXPECT_NEAR(minY, 0.0f, 1e-4); // two units each side
    EXPECT_NEAR(maxY, 4.0f, 1e-4);
    EXPECT_EQ(device->Draws()[0].texture, texture.Get());
    EXPECT_FLOAT_EQ(quad.corners[0].y, -1.0f); // the stored quad never changes

    ASSERT_EQ(quad.DrawBetween(device.get(), {3, 3, 3}, {3, 3, 3}), S_OK); // zero length
    // A zero-length segment gives no direction, yet no vertex may come out NaN.
    for (const GfxVertexPosUv& v : tests::PosUvVertices(device->Draws().back()))
        EXPECT_FALSE(std::isnan(v.x) || std::isnan(v.y));
    // No device gives E_FAIL, and a quad never built gives E_PENDING.
    EXPECT_EQ(quad.DrawBetween(nullptr, {0, 0, 0}, {1, 0, 0}), E_FAIL);
    EXPECT_EQ(Quad().DrawBetween(device.get(), {0, 0, 0}, {1, 0, 0}), E_PENDING);

    // The primitive count is the vertex count plus this offset: four strip vertices draw two
    // triangles, and two line points draw one line.
    EXPECT_EQ(PrimitiveCountOffset(GfxPrimitive::LineStrip), -1);
    EXPECT_EQ(PrimitiveCountOffset(GfxPrimitive::TriangleStrip), -2);
    EXPECT_EQ(PrimitiveCountOffset(GfxPrimitive::TriangleFan), -2);
}

TEST(StateGuards, PutBackWhatTheyFound)
{
    auto device = MakeNullDevice();
    device->SetRenderState(GfxRenderState::ZEnable, 1);
    device->SetStageState(0, GfxStageState::ColourOp, GfxOpModulate);
    device->SetStageState(1, GfxStageState::AlphaOp, GfxOpDisable);
    GfxMaterial material;
    material.emissive = {0.1f, 0.2f, 0.3f, 0.4f};
    device->SetMaterial(material);
    {
        // Each guard reads the current value when made and writes it back when destroyed.
        RenderStateGuard depth(*device, GfxRenderState::ZEnable);
        depth.Set(0);
        EXPECT_EQ(device->GetRenderState(GfxRenderState::ZEnable), 0u);
        StageStatePairGuard pair(*device, 0, GfxStageState::ColourOp, 1, GfxStageState::AlphaOp);
        pair.first.Set(GfxOpAdd);
        pair.second.Set(GfxOpSelectArg1);
        // Saves both the current material and the named render state, and restores both.
        MaterialStateGuard lit(*device, GfxRenderState::Lighting);
        device->SetMaterial(GfxMaterial());
        lit.state.Set(0);
        // Clears records so Calls() holds only the restoring calls made as the guards leave scope.
        device->ClearRecords();
    }
    EXPECT_EQ(device->GetRenderState(GfxRenderState::ZEnable), 1u);
    EXPECT_EQ(device->GetStageState(0, GfxStageState::ColourOp), GfxOpModulate);
    EXPECT_EQ(device->GetStageState(1, GfxStageState::AlphaOp), GfxOpDisable);
    EXPECT_EQ(device->GetMaterial().emissive.b, 0.3f);
    EXPECT_EQ(device->GetRenderState(GfxRenderState::Lighting), 1u);
    // Restored in reverse order of making: the render state before the material,
    // the second stage state before the first.
    EXPECT_EQ(device->Calls(),
              (std::vector<std::string>{"SetRenderState Lighting", "SetMaterial", "SetStageState 1 AlphaOp",
                                        "SetStageState 0 ColourOp", "SetRenderState ZEnable"}));
}

} // namespace
} // namespace vorn2
