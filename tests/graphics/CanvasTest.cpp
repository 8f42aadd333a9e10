/*
 * Checks how Canvas, TextureCanvas and RenderTarget turn pixel coordinates into device draws,
 * using a null device that records every draw, clear and state change instead of rendering. Each
 * case opens a canvas on the back buffer or a texture, draws, reads the recorded vertices back as
 * pixel boxes and compares them with hand-worked numbers. The fixture sets the pixel adjust to
 * -0.5 before every case and afterwards restores it, unhooks the shared resource lookup and turns
 * colour-key mode off, because all three are global and would leak between cases. FakeResources
 * stands in for that lookup with maps filled by each case.
 */
#include "graphics/Canvas.h"

#include "GraphicsTestSupport.h"
#include "graphics/CharaDef.h"
#include "graphics/Quad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

namespace vorn2 {
namespace {

using tests::Apply;
using tests::MakeNullDevice;
using tests::PixelCorners;
using tests::PosUvVertices;
using tests::ToGfxMatrix;

// Answers the canvas resource queries from plain maps, so a case controls exactly which planes,
// images and skills exist. A name or id missing from its map yields an empty TexRect or false,
// which lets cases reach the "nothing to draw" branches.
class FakeResources : public CanvasResources {
public:
    TexRect FindSystemPlane(std::string_view name) override
    {
        auto found = planes.find(std::string(name));
        return found == planes.end() ? TexRect() : found->second;
    }
    TexRect FindImage(std::string_view path) override
    {
        auto found = images.find(std::string(path));
        return found == images.end() ? TexRect() : found->second;
    }
    bool FindSkillPlanes(int skillId, TexRect& base, TexRect& icon) override
    {
        auto found = skills.find(skillId);
        if (found == skills.end())
            return false;
        base = found->second.first;
        icon = found->second.second;
        return true;
    }
    // Returns the one level plane for every level but records each level asked for, so a case can
    // see what level the canvas requested after its own limiting.
    TexRect FindLevelPlane(int level) override
    {
        levelsAsked.push_back(level);
        return levelPlane;
    }
    int MaxSkillLevel() override { return maxLevel; }
    // No character definition is ever found here, and the out parameter is reset, so drawing a
    // character by name through these resources fails.
    bool FindCharaDef(const std::string&, RefPtr<CharaDef>& definition) override
    {
        definition.Reset();
        return false;
    }

    std::map<std::string, TexRect> planes;
    std::map<std::string, TexRect> images;
    std::map<int, std::pair<TexRect, TexRect>> skills;
    TexRect levelPlane;
    int maxLevel = 4;
    std::vector<int> levelsAsked;
};

// The box a recorded draw covers, in target pixels.
struct Box {
    float left, top, right, bottom;
};

// Turns a recorded draw into its bounding box in pixels, assuming the 640 x 480 back buffer of the
// null device and the -0.5 pixel adjust set by the fixture. The box starts inverted at plus and
// minus 1e9, so the first corner sets all four sides.
Box PixelBox(const NullGfxDraw& draw)
{
    std::vector<Vec3> corners = PixelCorners(draw, 640, 480, -0.5f);
    Box box{1e9f, 1e9f, -1e9f, -1e9f};
    for (const Vec3& c : corners) {
        box.left = std::min(box.left, c.x);
        box.top = std::min(box.top, c.y);
        box.right = std::max(box.right, c.x);
        box.bottom = std::max(box.bottom, c.y);
    }
    return box;
}

void ExpectBox(const Box& box, float left, float top, float right, float bottom)
{
    EXPECT_NEAR(box.left, left, 1e-3);
    EXPECT_NEAR(box.top, top, 1e-3);
    EXPECT_NEAR(box.right, right, 1e-3);
    EXPECT_NEAR(box.bottom, bottom, 1e-3);
}

// Creates a square-pixel ARGB texture on the device and fails the running case, without aborting
// it, if creation does not return Ok.
TextureRef MakeTexture(GfxDevice& device, uint32_t w, uint32_t h, GfxUsage usage = GfxUsage::Texture)
{
    TextureRef texture;
    EXPECT_EQ(device.CreateTexture(w, h, GfxFormat::Argb8888, usage, texture), GfxStatus::Ok);
    return texture;
}

class CanvasTest : public testing::Test {
protected:
    // The previous adjust is kept so TearDown can put the global back; every case then starts from
    // -0.5.
    void SetUp() override { previousAdjust = SetPixelAdjust(-0.5f); }
    void TearDown() override
    {
        SetPixelAdjust(previousAdjust);
        SetCanvasResources(nullptr);
        TextureCanvas::DisableColourKey();
    }

    float previousAdjust = 0.0f;
};

TEST_F(CanvasTest, MapsPixelsOntoTheTargetWithThePixelOffset)
{
    struct Case {
        float adjust;
        bool backBuffer;
        uint32_t width, height;
    };
    // One case per adjust of -0.5, 0 and 0.25, with the last drawing into a 256 x 128 render
    // target instead of the back buffer.
    const Case cases[] = {{-0.5f, true, 640, 480}, {0.0f, true, 640, 480}, {0.25f, false, 256, 128}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "adjust " << c.adjust << " size " << c.width);
        auto device = MakeNullDevice();
        SetPixelAdjust(c.adjust);
        // A null target means the back buffer, which the final check on the render target relies
        // on.
        TextureRef target = c.backBuffer ? nullptr : MakeTexture(*device, c.width, c.height, GfxUsage::RenderTarget);
        Canvas canvas;
        ASSERT_EQ(c.backBuffer ? canvas.BeginBackBuffer(device.get()) : canvas.Begin(device.get(), {target, false}),
                  S_OK);
        EXPECT_EQ(canvas.Width(), c.width);
        EXPECT_EQ(canvas.Height(), c.height);
        // The world transform scales pixels into a unit square and shifts by the adjust in that
        // unit: with -0.5 on 640 wide, pixel 0 lands at -0.5 / 640 = -0.00078125 and pixel 640 at
        // 1 - 0.00078125.
        GfxMatrix world = device->GetTransform(GfxTransform::World);
        Vec3 origin = Apply(world, 0, 0);
        EXPECT_FLOAT_EQ(origin.x, c.adjust / float(c.width));
        EXPECT_FLOAT_EQ(origin.y, c.adjust / float(c.height));
        Vec3 corner = Apply(world, float(c.width), float(c.height));
        EXPECT_FLOAT_EQ(corner.x, 1.0f + c.adjust / float(c.width));
        // The unit square covers the whole target, y down.
        GfxMatrix projection = device->GetTransform(GfxTransform::Projection);
        Vec3 topLeft = Apply(projection, 0, 0);
        Vec3 bottomRight = Apply(projection, 1, 1);
        EXPECT_FLOAT_EQ(topLeft.x, -1.0f);
        EXPECT_FLOAT_EQ(topLeft.y, 1.0f);
        EXPECT_FLOAT_EQ(bottomRight.x, 1.0f);
        EXPECT_FLOAT_EQ(bottomRight.y, -1.0f);
        EXPECT_EQ(device->GetRenderTarget(), target);
        canvas.End();
    }
}

TEST_F(CanvasTest, DrawsSubRectanglesAtTheirPlaceAndKeepsTheBaseMapping)
{
    auto device = MakeNullDevice();
    TextureRef texture = MakeTexture(*device, 256, 256);
    Canvas canvas;
    ASSERT_EQ(canvas.BeginBackBuffer(device.get()), S_OK);
    device->ClearRecords();

    // Source rect 64..96 by 0..48 on a 256 texture gives u from 64 / 256 = 0.25 to 0.375 and v
    // from 0 to 48 / 256 = 0.1875; placed at (10, 20), its 32 x 48 box ends at (42, 68).
    ASSERT_EQ(canvas.DrawTextureRectAt(texture, 10, 20, Rect{64, 0, 96, 48}), S_OK);
    ASSERT_EQ(device->Draws().size(), 1u);
    const NullGfxDraw& draw = device->Draws()[0];
    EXPECT_EQ(draw.texture, texture);
    EXPECT_EQ(draw.layout, GfxVertexLayout::PosUv);
    EXPECT_EQ(draw.primitive, GfxPrimitive::TriangleFan);
    ExpectBox(PixelBox(draw), 10, 20, 42, 68);
    std::vector<GfxVertexPosUv> vertices = PosUvVertices(draw);
    EXPECT_FLOAT_EQ(vertices[0].u, 0.25f);
    EXPECT_FLOAT_EQ(vertices[0].v, 0.0f);
    EXPECT_FLOAT_EQ(vertices[2].u, 0.375f);
    EXPECT_FLOAT_EQ(vertices[2].v, 0.1875f);
    // Positions are baked into the vertices, so the world transform must still be the canvas's
    // base mapping after a draw.
    tests::ExpectMatrixNear(device->GetTransform(GfxTransform::World), ToGfxMatrix(canvas.BaseWorld()));

    ASSERT_EQ(canvas.DrawTextureStretched(texture, Rect{0, 0, 128, 64}), S_OK);
    ExpectBox(PixelBox(device->Draws().back()), 0, 0, 128, 64);
    ASSERT_EQ(canvas.DrawTextureRectStretched(texture, Rect{0, 0, 16, 16}, Rect{100, 100, 132, 164}), S_OK);
    ExpectBox(PixelBox(device->Draws().back()), 100, 100, 132, 164);

    // Nothing to show: S_FALSE, no draw, and the mapping untouched.
    size_t drawn = device->Draws().size();
    // An empty source rect, a source of zero width, a null texture and an empty TextureRef each
    // return S_FALSE before touching the device.
    EXPECT_EQ(canvas.DrawTextureRectAt(texture, 5, 5, Rect{3, 3, 3, 3}), S_FALSE);
    EXPECT_EQ(canvas.DrawTextureRectStretched(texture, Rect{0, 0, 0, 8}, Rect{0, 0, 8, 8}), S_FALSE);
    EXPECT_EQ(canvas.DrawTextureStretched(nullptr, Rect{0, 0, 8, 8}), S_FALSE);
    EXPECT_EQ(canvas.DrawTextureAt(TextureRef(), 0, 0), S_FALSE);
    EXPECT_EQ(device->Draws().size(), drawn);
    tests::ExpectMatrixNear(device->GetTransform(GfxTransform::World), ToGfxMatrix(canvas.BaseWorld()));
    canvas.End();

    // A canvas that was never begun refuses draws and clears with E_PENDING, and SetColour still
    // answers with white.
    Canvas idle;
    EXPECT_EQ(idle.DrawTextureRectAt(texture, 0, 0, Rect{0, 0, 4, 4}), E_PENDING);
    EXPECT_EQ(idle.ClearColour(0), E_PENDING);
    GfxColour white = idle.SetColour({1, 0, 0, 1});
    EXPECT_EQ(white.g, 1.0f);
}

TEST_F(CanvasTest, PlacesPlanesAboutTheirBottomCentre)
{
    struct Case {
        const char* name;
        Plane plane;
        float scale;
        Box expected;
        float xOfFirstTexel; // where the texel column x of the plane lands
    };
    // The anchor (100, 50) is the bottom centre, and the half width is taken with truncation
    // toward zero: width 5 gives 5 / 2 = 2, so texel column 0 sits at 98 and the box spans
    // 98..103. Width -5 gives -2, so column 0 sits at 102 and runs left to 97. Height -4 puts the
    // image below the anchor, 50..54. In the last case scale 2 doubles both the 4 x 2 size and the
    // offset of 10, and a = 0.5 turns the 8 x 4 result to 4 wide and 8 high at 120..124 by 46..54.
    const Case cases[] = {
        {"odd width halves down", {0, 0, 5, 4, 0, 0, 0.0f}, 1.0f, {98, 46, 103, 50}, 98},
        {"mirrored left to right", {0, 0, -5, 4, 0, 0, 0.0f}, 1.0f, {97, 46, 102, 50}, 102},
        {"mirrored top to bottom hangs below", {0, 0, 4, -4, 0, 0, 0.0f}, 1.0f, {98, 50, 102, 54}, 98},
        {"quarter turn, offset and scale", {0, 0, 4, 2, 10, 0, 0.5f}, 2.0f, {120, 46, 124, 54}, 124},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto device = MakeNullDevice();
        TexPlane plane;
        // Plane is a base of TexPlane, so the case's geometry is copied into that part and the
        // texture is set apart.
        static_cast<Plane&>(plane) = c.plane;
        plane.texture = MakeTexture(*device, 64, 64);
        Canvas canvas;
        ASSERT_EQ(canvas.BeginBackBuffer(device.get()), S_OK);
        device->ClearRecords();
        ASSERT_EQ(canvas.DrawPlane(plane, 100, 50, c.scale), S_OK);
        ASSERT_EQ(device->Draws().size(), 1u);
        ExpectBox(PixelBox(device->Draws()[0]), c.expected.left, c.expected.top, c.expected.right, c.expected.bottom);
        std::vector<Vec3> corners = PixelCorners(device->Draws()[0], 640, 480, -0.5f);
        // Corner 0 is the vertex of the plane's first texel, which shows which way a mirrored or
        // turned plane runs.
        EXPECT_NEAR(corners[0].x, c.xOfFirstTexel, 1e-3); // the vertex of texel (x, y)
    }
}

TEST_F(CanvasTest, TintIsTheMaterialAndEndsWithTheReturnedColour)
{
    auto device = MakeNullDevice();
    Canvas canvas;
    ASSERT_EQ(canvas.BeginBackBuffer(device.get()), S_OK);
    // Before any SetColour the material is white in both emissive and diffuse, so the tint starts
    // neutral.
    GfxMaterial base = device->GetMaterial();
    EXPECT_EQ(base.emissive.r, 1.0f);
    EXPECT_EQ(base.diffuse.a, 1.0f);
    // The tint goes into emissive and diffuse while ambient stays white.
    GfxColour previous = canvas.SetColour({0.5f, 0.25f, 1.0f, 0.5f});
    GfxMaterial tinted = device->GetMaterial();
    EXPECT_EQ(tinted.emissive.g, 0.25f);
    EXPECT_EQ(tinted.diffuse.a, 0.5f);
    EXPECT_EQ(tinted.ambient.r, 1.0f);
    EXPECT_EQ(previous.r, 1.0f);
    // SetColour always returns the canvas's base colour, white here, not the colour set last, so
    // handing the returned value back restores the untinted state.
    EXPECT_EQ(canvas.SetColour({0.1f, 0.1f, 0.1f, 0.1f}).r, 1.0f); // the base never changes
    canvas.SetColour(previous);
    EXPECT_EQ(device->GetMaterial().emissive.g, 1.0f);
    // Drawing runs with lighting on and a zero ambient render state, so the emissive term alone
    // gives the colour.
    EXPECT_EQ(device->GetRenderState(GfxRenderState::Lighting), 1u);
    EXPECT_EQ(device->GetRenderState(GfxRenderState::Ambient), 0u);
    canvas.End();
}

TEST_F(CanvasTest, EndPutsBackEveryStateItChanged)
{
    auto device = MakeNullDevice();
    GfxMatrix projection = tests::ToGfxMatrix(Matrix::Translation(1, 2, 3));
    GfxMatrix view = tests::ToGfxMatrix(Matrix::Scaling(2, 2, 2));
    GfxMatrix world = tests::ToGfxMatrix(Matrix::Translation(-4, 0, 9));
    device->SetTransform(GfxTransform::Projection, projection);
    device->SetTransform(GfxTransform::View, view);
    device->SetTransform(GfxTransform::World, world);
    // Each value is chosen to differ from what Begin sets, so the NE checks inside the block prove
    // Begin changed every one of them and the EQ checks after End prove each was put back.
    const std::pair<GfxRenderState, uint32_t> states[] = {
        {GfxRenderState::ZEnable, 1},  {GfxRenderState::StencilEnable, 1}, {GfxRenderState::CullMode, GfxCullClockwise},
        {GfxRenderState::Lighting, 0}, {GfxRenderState::Ambient, 0xFF404040}, {GfxRenderState::FogEnable, 1},
    };
    for (auto [state, value] : states)
        device->SetRenderState(state, value);
    device->SetStageState(0, GfxStageState::AddressU, GfxAddressMirror);
    device->SetStageState(0, GfxStageState::AddressV, GfxAddressClamp);
    GfxMaterial material;
    material.diffuse = {0.2f, 0.3f, 0.4f, 0.5f};
    device->SetMaterial(material);
    TextureRef target = MakeTexture(*device, 32, 32, GfxUsage::RenderTarget);
    // A scene is already open, as within a frame; the canvas must draw inside it and leave it open
    // when it ends.
    device->BeginScene();

    {
        TextureCanvas canvas;
        ASSERT_EQ(canvas.Begin(device.get(), {target, false}), S_OK);
        EXPECT_EQ(device->GetRenderTarget(), target);
        EXPECT_TRUE(device->InScene());
        for (auto [state, value] : states)
            EXPECT_NE(device->GetRenderState(state), value) << static_cast<int>(state);
        // Texture addressing is switched to border while the canvas is active, then returned to
        // the mirror and clamp set above.
        EXPECT_EQ(device->GetStageState(0, GfxStageState::AddressU), GfxAddressBorder);
        canvas.SetColour({1, 0, 0, 1});
        EXPECT_TRUE(canvas.End());
    }

    tests::ExpectMatrixNear(device->GetTransform(GfxTransform::Projection), projection);
    tests::ExpectMatrixNear(device->GetTransform(GfxTransform::View), view);
    tests::ExpectMatrixNear(device->GetTransform(GfxTransform::World), world);
    for (auto [state, value] : states)
        EXPECT_EQ(device->GetRenderState(state), value) << static_cast<int>(state);
    EXPECT_EQ(device->GetStageState(0, GfxStageState::AddressU), GfxAddressMirror);
    EXPECT_EQ(device->GetStageState(0, GfxStageState::AddressV), GfxAddressClamp);
    EXPECT_EQ(device->GetMaterial().diffuse.b, 0.4f);
    EXPECT_EQ(device->GetRenderTarget(), nullptr);
    // The viewport returns to the 640-wide back buffer once the texture target is released.
    EXPECT_EQ(device->GetViewport().width, 640u);
    EXPECT_TRUE(device->InScene()); // the frame's scene is open again
}

TEST_F(CanvasTest, RenderTargetScenesAndDepth)
{
    auto device = MakeNullDevice();
    RenderTarget idle;
    // Ending a RenderTarget that never began returns S_FALSE without a single device call.
    EXPECT_EQ(idle.End(), S_FALSE);
    EXPECT_TRUE(device->Calls().empty());
    // A null device and an empty surface are each refused with E_POINTER.
    EXPECT_EQ(idle.Begin(nullptr, Surface::BackBuffer(), GfxFormat::Unknown), E_POINTER);
    EXPECT_EQ(idle.Begin(device.get(), Surface(), GfxFormat::Unknown), E_POINTER);

    // Outside a frame's scene: a scene of its own, and none left open after.
    TextureRef target = MakeTexture(*device, 48, 16, GfxUsage::RenderTarget);
    RenderTarget rendering;
    // Begin asks for a 16-bit depth format alongside the target and, since no scene was open,
    // opens its own; End then closes it again.
    ASSERT_EQ(rendering.Begin(device.get(), {target, false}, GfxFormat::Depth16), S_OK);
    EXPECT_EQ(device->GetRenderTargetDepthFormat(), GfxFormat::Depth16);
    EXPECT_EQ(rendering.Width(), 48u);
    EXPECT_TRUE(device->InScene());
    EXPECT_EQ(rendering.End(), S_OK);
    EXPECT_FALSE(device->InScene());
    EXPECT_EQ(device->GetRenderTarget(), nullptr);

    // A plain texture cannot be drawn into: refused, and the device as before.
    TextureRef plain = MakeTexture(*device, 8, 8);
    device->BeginScene();
    // A texture made without render-target usage makes Begin fail with a negative HRESULT, leave
    // the canvas inactive and keep the open scene and the back buffer as they were.
    EXPECT_LT(rendering.Begin(device.get(), {plain, false}, GfxFormat::Unknown), 0);
    EXPECT_FALSE(rendering.IsActive());
    EXPECT_TRUE(device->InScene());
    EXPECT_EQ(device->GetRenderTarget(), nullptr);
    auto calls = device->Calls();
    // Over all the device calls so far, DiscardManagedResources appears exactly once.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "DiscardManagedResources"), 1);
}

TEST_F(CanvasTest, FittedCharactersScaleToTheTighterSide)
{
    struct Case {
        float size, hight;
        Rect rect;
        bool fit;
        float scale;
    };
    // The scale is the smaller of rect width over size and rect height over hight, capped at 1: 32
    // x 96 against 64 x 96 gives min(0.5, 1) = 0.5, and 128 x 128 gives min(2, 1.33) capped to 1.
    // With fit off the scale is 1. A zero size or hight drops that side, so 8 x 48 against hight
    // 96 gives 0.5, and 16 wide against size 64 gives 0.25.
    const Case cases[] = {
        {64, 96, {0, 0, 32, 96}, true, 0.5f},   {64, 96, {0, 0, 128, 48}, true, 0.5f},
        {64, 96, {0, 0, 128, 128}, true, 1.0f}, {64, 96, {0, 0, 16, 96}, true, 0.25f},
        {64, 96, {0, 0, 32, 24}, true, 0.25f},  {64, 96, {0, 0, 32, 96}, false, 1.0f},
        {0, 96, {0, 0, 8, 48}, true, 0.5f},     {64, 0, {0, 0, 16, 1}, true, 0.25f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(CharaFitScale(c.size, c.hight, c.rect, c.fit), c.scale)
            << c.size << "/" << c.hight << " in " << c.rect.Width() << "x" << c.rect.Height();
}

TEST_F(CanvasTest, SkillIconsStackBaseIconAndALimitedLevelMark)
{
    auto device = MakeNullDevice();
    TextureRef sheet = MakeTexture(*device, 256, 64);
    FakeResources resources;
    resources.skills[3] = {TexRect{0, 0, 32, 32, sheet}, TexRect{32, 0, 32, 32, sheet}};
    resources.levelPlane = TexRect{64, 0, 8, 10, sheet};
    SetCanvasResources(&resources);
    Canvas canvas;
    ASSERT_EQ(canvas.BeginBackBuffer(device.get()), S_OK);

    struct Case {
        int level;
        int maxLevel;
        int asked;
    };
    // Each case is the level drawn, the highest level the resources allow and the level expected
    // to be asked for. Level 9 is cut down to the maximum, 4 or 6, level 2 passes unchanged, and
    // -1 is passed through with no lower limit.
    for (const Case& c : {Case{9, 4, 4}, Case{2, 4, 2}, Case{9, 6, 6}, Case{-1, 4, -1}}) {
        device->ClearRecords();
        resources.levelsAsked.clear();
        resources.maxLevel = c.maxLevel;
        ASSERT_EQ(canvas.DrawSkillIcon(3, c.level, 100, 200), S_OK);
        ASSERT_EQ(resources.levelsAsked, std::vector<int>{c.asked});
        ASSERT_EQ(device->Draws().size(), 3u);
        // Base and icon both cover the 32 x 32 square at (100, 200); the 8 x 10 level mark is set
        // so its bottom-right meets theirs, starting at 132 - 8 = 124 and 232 - 10 = 222.
        ExpectBox(PixelBox(device->Draws()[0]), 100, 200, 132, 232);
        ExpectBox(PixelBox(device->Draws()[1]), 100, 200, 132, 232);
        ExpectBox(PixelBox(device->Draws()[2]), 124, 222, 132, 232); // bottom-right corners meet
    }
    device->ClearRecords();
    // Skill 4 has no planes, so nothing is drawn and S_FALSE is returned.
    EXPECT_EQ(canvas.DrawSkillIcon(4, 1, 0, 0), S_FALSE);
    EXPECT_TRUE(device->Draws().empty());
}

TEST_F(CanvasTest, SystemPlanesAndCarriedItems)
{
    auto device = MakeNullDevice();
    TextureRef sheet = MakeTexture(*device, 64, 64);
    FakeResources resources;
    resources.planes["break"] = TexRect{0, 0, 8, 4, sheet};
    resources.planes["cursor"] = TexRect{8, 0, 4, 4, sheet};
    resources.planes["mark"] = TexRect{16, 16, 10, 6, sheet};
    SetCanvasResources(&resources);
    Canvas canvas;
    ASSERT_EQ(canvas.BeginBackBuffer(device.get()), S_OK);
    device->ClearRecords();

    // A system plane is drawn at its own size from its top-left, so the 10 x 6 "mark" at (5, 6)
    // covers 5..15 by 6..12.
    ASSERT_EQ(canvas.DrawSystemPlane("mark", 5, 6), S_OK);
    ExpectBox(PixelBox(device->Draws().back()), 5, 6, 15, 12);
    // The break and cursor planes are stretched to fill the given rect rather than drawn at their
    // 8 x 4 and 4 x 4 size.
    ASSERT_EQ(canvas.DrawBreak(Rect{10, 10, 50, 30}), S_OK);
    ExpectBox(PixelBox(device->Draws().back()), 10, 10, 50, 30);
    ASSERT_EQ(canvas.DrawCursor(Rect{0, 100, 40, 120}), S_OK);
    ExpectBox(PixelBox(device->Draws().back()), 0, 100, 40, 120);
    size_t drawn = device->Draws().size();
    EXPECT_EQ(canvas.DrawSystemPlane("absent", 0, 0), S_FALSE);
    EXPECT_EQ(device->Draws().size(), drawn);

    // A carried item: its quad turned a quarter and mirrored by the attachment entry.
    Texture wrapped;
    wrapped.Attach(sheet);
    Quad item;
    item.Build(Plane{0, 0, 8, 4, 0, 0, 0.0f}, wrapped);
    // A null quad is refused with S_FALSE before the attachment plane is read.
    EXPECT_EQ(canvas.DrawAttachment(nullptr, 0, 0, Plane(), 1), S_FALSE);
    // The 8 x 4 item is scaled by 2 to 16 x 8, mirrored by the negative width and turned a quarter
    // by a = 0.5, which stands it 8 wide and 16 high at 50..58 by 52..68.
    ASSERT_EQ(canvas.DrawAttachment(&item, 50, 60, Plane{0, 0, -8, 4, 0, 0, 0.5f}, 2.0f), S_OK);
    const NullGfxDraw& draw = device->Draws().back();
    tests::ExpectMatrixNear(draw.world, ToGfxMatrix(canvas.BaseWorld())); // placed on the CPU
    // Scaled to 16 x 8 above its anchor, mirrored, then a quarter turn: 8 wide, 16 high.
    ExpectBox(PixelBox(draw), 50, 52, 58, 68);
    canvas.End();
}

TEST_F(CanvasTest, CharacterFramesDrawTheirPlanesAndTheCarriedItemAtTheAttachmentPoint)
{
    auto device = MakeNullDevice();
    TextureRef sheet = MakeTexture(*device, 64, 64);
    // Three entries: a plain plane, the attachment point, which has no texture of its own, and a
    // mirrored plane.
    CharaTime frame;
    frame.entries.push_back({Plane{0, 0, 8, 4, 3, -2, 0.0f}, sheet, false});
    frame.entries.push_back({Plane{0, 0, 8, 4, 5, -10, 0.0f}, nullptr, true});
    frame.entries.push_back({Plane{0, 0, -8, 4, -3, -2, 0.0f}, sheet, false}); // as a mirrored direction has it
    Texture wrapped;
    wrapped.Attach(sheet);
    Quad item;
    item.Build(Plane{0, 0, 8, 4, 0, 0, 0.0f}, wrapped);

    struct Case {
        const char* name;
        const Quad* attachment;
        std::vector<Box> boxes;
        std::vector<float> xOfFirstTexel;
    };
    // At scale 2 each 8 x 4 entry is 16 x 8 with its offsets doubled. The first sits at x = 100 -
    // 8 + 3 * 2 = 98 with its bottom at 200 - 2 * 2 = 196. The attachment at px 5, py -10 lands at
    // 102..118 by 172..180. The mirrored entry starts its first texel at 100 + 8 - 6 = 102 and
    // runs left to 86. Without a carried item the attachment entry draws nothing.
    const Case cases[] = {
        {"with a carried item", &item, {{98, 188, 114, 196}, {102, 172, 118, 180}, {86, 188, 102, 196}}, {98, 102, 102}},
        {"without", nullptr, {{98, 188, 114, 196}, {86, 188, 102, 196}}, {98, 102}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas;
        ASSERT_EQ(canvas.BeginBackBuffer(device.get()), S_OK);
        device->ClearRecords();
        ASSERT_EQ(canvas.DrawCharaFrame(frame, 100, 200, c.attachment, 2.0f), S_OK);
        ASSERT_EQ(device->Draws().size(), c.boxes.size());
        for (size_t i = 0; i < c.boxes.size(); ++i) {
            const Box& b = c.boxes[i];
            ExpectBox(PixelBox(device->Draws()[i]), b.left, b.top, b.right, b.bottom);
            EXPECT_NEAR(PixelCorners(device->Draws()[i], 640, 480, -0.5f)[0].x, c.xOfFirstTexel[i], 1e-3) << i;
        }
        canvas.End();
    }

    // A plane that cannot be drawn is passed over; no definition is refused.
    Canvas canvas;
    ASSERT_EQ(canvas.BeginBackBuffer(device.get()), S_OK);
    CharaTime broken;
    // An entry with no texture that is not an attachment point is skipped, and the frame still
    // returns S_OK with only the good entry drawn.
    broken.entries.push_back({Plane{0, 0, 8, 4, 0, 0, 0.0f}, nullptr, false});
    broken.entries.push_back(frame.entries[0]);
    device->ClearRecords();
    EXPECT_EQ(canvas.DrawCharaFrame(broken, 100, 200, nullptr, 2.0f), S_OK);
    EXPECT_EQ(device->Draws().size(), 1u);
    // Drawing an action needs a definition; a null one gives E_POINTER.
    EXPECT_EQ(canvas.DrawCharaAction(nullptr, 0, 0, "image", 1.25f, 0, nullptr, 1.0f), E_POINTER);
    // No resource lookup is installed, so the name cannot be turned into a definition and the
    // fitted draw fails with E_FAIL.
    EXPECT_EQ(canvas.DrawCharaFitted("anyone", Rect{0, 0, 10, 10}, true), E_FAIL);
    canvas.End();
}

TEST_F(CanvasTest, ColourKeyCopyMakesOnlyTheKeyTransparent)
{
    // Three pixels in RGBA byte order: opaque white, which matches the key 0xFFFFFFFF, opaque
    // grey, and white at half alpha. Only the first becomes all zero, so both colour and alpha
    // must match the key.
    GfxImage source{3, 1, {255, 255, 255, 255, 240, 240, 240, 255, 255, 255, 255, 128}};
    GfxImage copy{3, 1, std::vector<uint8_t>(12, 9)};
    ASSERT_TRUE(CopyWithColourKey(source, 0xFFFFFFFF, copy));
    EXPECT_EQ(copy.rgba, (std::vector<uint8_t>{0, 0, 0, 0, 240, 240, 240, 255, 255, 255, 255, 128}));
    GfxImage wrongSize{2, 1, std::vector<uint8_t>(8, 0)};
    // Source and destination must be the same size; 2 x 1 against 3 x 1 is refused.
    EXPECT_FALSE(CopyWithColourKey(source, 0xFFFFFFFF, wrongSize));
}

TEST_F(CanvasTest, ColourKeyModePaintsThroughAnIntermediateTarget)
{
    auto device = MakeNullDevice();
    TextureRef window = MakeTexture(*device, 8, 4); // a plain texture: the window textures of this mode
    // Every byte starts at 0x77, so any byte left nonzero after End shows a pixel that was not
    // written back.
    std::vector<uint8_t> painted(8 * 4 * 4, 0x77);
    window->Fill(painted.data(), 8 * 4);
    ASSERT_TRUE(TextureCanvas::EnableColourKey(GfxFormat::Xrgb8888));

    TextureCanvas canvas;
    ASSERT_EQ(canvas.Begin(device.get(), {window, false}), S_OK);
    // In colour-key mode Begin draws into a separate render target of the chosen format, not into
    // the window texture itself.
    TextureRef intermediate = device->GetRenderTarget();
    ASSERT_NE(intermediate, nullptr);
    EXPECT_NE(intermediate, window);
    // Drawn colours stay below white, so nothing drawn becomes transparent.
    EXPECT_FLOAT_EQ(device->GetMaterial().emissive.r, 0.9375f);
    EXPECT_FLOAT_EQ(device->GetMaterial().diffuse.a, 1.0f);
    GfxColour previous = canvas.SetColour({1.0f, 0.5f, 0.0f, 0.5f});
    EXPECT_FLOAT_EQ(device->GetMaterial().emissive.g, 0.46875f);
    EXPECT_FLOAT_EQ(device->GetMaterial().diffuse.a, 0.5f);
    EXPECT_FLOAT_EQ(previous.r, 1.0f);
    ASSERT_EQ(canvas.Clear(), S_OK);
    // Clear fills the intermediate target with white, the key colour, so any untouched area counts
    // as empty.
    EXPECT_EQ(device->Clears().back().argb, 0xFFFFFFFFu);
    EXPECT_TRUE(canvas.End());

    // Untouched white became transparent black in the window texture.
    GfxLockedRect locked;
    ASSERT_TRUE(window->Lock(locked));
    // Rows are walked by the locked pitch because a row may be longer than its 8 * 4 bytes of
    // pixels.
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 8 * 4; ++x)
            ASSERT_EQ(locked.bits[y * locked.pitch + x], 0);
    window->Unlock();
    EXPECT_EQ(device->GetRenderTarget(), nullptr);
}

} // namespace
} // namespace vorn2
