/*
 * Renders a two-polygon model through the GL device and checks chosen pixels of the frame against
 * the lighting and texturing it should get. A one-name texture source supplies a 2 x 1 texture,
 * and the model XML is written into a temporary game folder. The model is loaded twice, then drawn
 * under an orthographic projection with one directional light. The fixture skips without a
 * display, opens a GL device, and keeps the game folder pointed at the temporary folder until
 * TearDown restores it.
 */
#include "graphics/PolyModel.h"

#include "platform/DataPath.h"
#include "tests/support/GlTestDevice.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace vorn2 {
namespace {

constexpr uint32_t Width = 64;
constexpr uint32_t Height = 48;

// Answers only the name that the model's tex attribute uses; every other name gets nullptr.
class OneTexture : public TextureSource {
public:
    std::shared_ptr<GfxTexture> GetTexture(const std::string& name) override
    {
        return name == "Tex/t.png" ? texture : nullptr;
    }
    std::shared_ptr<GfxTexture> texture;
};

// A quad facing the light, textured red on its left half and blue on its
// right, and a flat-shaded red quad turned 60 degrees away from the light.
// An orthographic camera shows world (x, y) at pixel (x + 32, 24 - y).
const char* const LitModel = R"(<Model tex="Tex/t.png">
  <Diffuse r="1" g="1" b="1" a="1"/>
  <Ambient r="0" g="0" b="0" a="1"/>
  <Poly type="fan">
    <V x="-26" y="-10" z="0" u="0" v="0"/><V x="-6" y="-10" z="0" u="1" v="0"/>
    <V x="-6" y="10" z="0" u="1" v="1"/><V x="-26" y="10" z="0" u="0" v="1"/>
  </Poly>
  <Poly type="fan">
    <V x="6" y="-10" z="0" u="0.25" v="0"/><V x="26" y="-10" z="-34.641" u="0.25" v="0"/>
    <V x="26" y="10" z="-34.641" u="0.25" v="1"/><V x="6" y="10" z="0" u="0.25" v="1"/>
  </Poly>
</Model>)";

class PolyModelRender : public testing::Test, protected tests::GlTestDevice {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no display";
        ASSERT_EQ(OpenGl(Width, Height, true), "");
        saved = GameFolder();
        SetGameFolder(folder.Path());
    }

    void TearDown() override
    {
        SetGameFolder(saved);
    }

    // Packs the pixel at (x, y) of the row-major RGBA bytes as 0xRRGGBB and drops alpha, so the
    // cases can be written as plain RGB.
    static uint32_t Pixel(const GfxImage& image, uint32_t x, uint32_t y)
    {
        const uint8_t* p = &image.rgba[(size_t(y) * image.width + x) * 4];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }

    tests::TempFolder folder;
    std::filesystem::path saved;
};

TEST_F(PolyModelRender, LitTexturedModelLandsOnItsPixels)
{
    OneTexture textures;
    ASSERT_EQ(device->CreateTexture(2, 1, GfxFormat::Argb8888, GfxUsage::Texture, textures.texture), GfxStatus::Ok);
    // Two texels; the cases below expect the left one to show red and the right one blue.
    const uint8_t texels[8] = {255, 0, 0, 255, 0, 0, 255, 255};
    ASSERT_TRUE(textures.texture->Fill(texels, sizeof texels));

    // Written into the temporary folder that SetUp made the game folder, which is where the Load
    // calls below look for "lit".
    folder.Write("Poly/lit.xml", LitModel);
    RefPtr<PolyModel> model(new PolyModel);
    ASSERT_EQ(model->Load(device.get(), &textures, "lit"), S_OK);
    // Draw what the compiled file gives, as a later run would.
    model = new PolyModel;
    // Runs on a fresh object, so this load carries no state over from the first one.
    ASSERT_EQ(model->Load(device.get(), &textures, "lit"), S_OK);

    GfxMatrix projection;
    // Scales world x by 2/64 and y by 2/48, so one world unit is one pixel; for example, world x =
    // -20 lands on pixel 12.
    projection.m[0][0] = 2.0f / Width;
    projection.m[1][1] = 2.0f / Height;
    // Depth becomes 0.01 z + 0.5. The turned quad's far edge at z = -34.641 maps to about 0.154
    // and z = 0 maps to 0.5, so both stay inside the depth range.
    projection.m[2][2] = 0.01f;
    projection.m[3][2] = 0.5f;
    device->SetTransform(GfxTransform::Projection, projection);
    // With culling off, neither fan is dropped, whatever its winding.
    device->SetRenderState(GfxRenderState::CullMode, GfxCullNone);
    GfxLight light;
    light.type = GfxLightType::Directional;
    light.diffuse = {1, 1, 1, 1};
    // The light shines along -z. The facing quad takes it at full strength. The turned quad's
    // normal is 60 degrees off (20 across, 34.641 deep), so it gets cos 60 = 0.5, which gives 0x80
    // red.
    light.direction = {0, 0, -1};
    ASSERT_EQ(device->SetLight(0, light), GfxStatus::Ok);
    ASSERT_EQ(device->EnableLight(0, true), GfxStatus::Ok);

    ASSERT_EQ(device->Clear(GfxClearTarget | GfxClearDepth, 0xFF203040, 1.0f, 0), GfxStatus::Ok);
    ASSERT_EQ(device->BeginScene(), GfxStatus::Ok);
    ASSERT_EQ(model->Draw(*device, {0, 0, 0}, 0.0f, 1.0f), S_OK);
    ASSERT_EQ(device->EndScene(), GfxStatus::Ok);
    GfxImage image;
    ASSERT_EQ(device->ReadPixels(nullptr, image), GfxStatus::Ok);

    struct Case {
        const char* where;
        uint32_t x, y, rgb;
    };
    // Pixel 12 is world x = -20, u = 0.3, the left texel. Pixel 22 is x = -10, u = 0.8, the right
    // texel. Pixel 48 is x = 16 on the turned quad, whose u of 0.25 samples the left texel. Pixel
    // 32 is x = 0, between the quads' edges at -6 and 6. Row 4 is y = 20, above their tops at 10.
    const Case cases[] = {
        {"facing quad, left texel", 12, 24, 0xFF0000},
        {"facing quad, right texel", 22, 24, 0x0000FF},
        {"facing quad, near its top", 14, 16, 0xFF0000},
        {"turned quad at half light", 48, 24, 0x800000},
        {"between the quads", 32, 24, 0x203040},
        {"above the quads", 12, 4, 0x203040},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        uint32_t got = Pixel(image, c.x, c.y);
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(int(got >> shift & 0xFF), int(c.rgb >> shift & 0xFF), 3) << std::hex << got;
    }
    // After Draw, the device's shade mode must read Gouraud.
    EXPECT_EQ(device->GetRenderState(GfxRenderState::ShadeMode), uint32_t(GfxShadeGouraud));
}

} // namespace
} // namespace vorn2
