#pragma once

#include "base/Geometry.h"
#include "platform/gfx/null/NullGfx.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace vorn2::tests {

// A recording device with a 640 x 480 back buffer; caps as asked.
inline std::unique_ptr<NullGfxDevice> MakeNullDevice(uint32_t maxTextureSide = 4096, bool squareOnly = false)
{
    GfxPresentParams params;
    params.backBufferWidth = 640;
    params.backBufferHeight = 480;
    GfxCaps caps;
    caps.maxTextureWidth = maxTextureSide;
    caps.maxTextureHeight = maxTextureSide;
    caps.squareTexturesOnly = squareOnly;
    return std::make_unique<NullGfxDevice>(params, GfxDisplayMode{640, 480, 60, GfxFormat::Xrgb8888}, caps);
}

inline Vec3 Apply(const GfxMatrix& m, float x, float y, float z = 0.0f)
{
    Matrix matrix;
    std::memcpy(matrix.m, m.m, sizeof matrix.m);
    return matrix.TransformCoord({x, y, z});
}

// The vertices of a recorded draw in the 20-byte position-uv layout.
inline std::vector<GfxVertexPosUv> PosUvVertices(const NullGfxDraw& draw)
{
    std::vector<GfxVertexPosUv> vertices(draw.vertices.size() / sizeof(GfxVertexPosUv));
    std::memcpy(vertices.data(), draw.vertices.data(), vertices.size() * sizeof(GfxVertexPosUv));
    return vertices;
}

// The pixel positions a canvas draw puts its corners at: its vertices through
// the world matrix it was drawn with, back in pixels (the base mapping divides
// by the target size and adds the pixel offset).
inline std::vector<Vec3> PixelCorners(const NullGfxDraw& draw, uint32_t width, uint32_t height, float adjust)
{
    std::vector<Vec3> corners;
    for (const GfxVertexPosUv& v : PosUvVertices(draw)) {
        Vec3 unit = Apply(draw.world, v.x, v.y, v.z);
        corners.push_back({unit.x * static_cast<float>(width) - adjust, unit.y * static_cast<float>(height) - adjust,
                           unit.z});
    }
    return corners;
}

inline GfxMatrix ToGfxMatrix(const Matrix& matrix)
{
    GfxMatrix out;
    std::memcpy(out.m, matrix.m, sizeof out.m);
    return out;
}

inline void ExpectMatrixNear(const GfxMatrix& a, const GfxMatrix& b, float tolerance = 1e-6f)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << "row " << r << " column " << c;
}

} // namespace vorn2::tests
