#pragma once

#include "graphics/Display.h"
#include "graphics/PolyModel.h"
#include "platform/DataPath.h"
#include "platform/gfx/null/NullGfx.h"
#include "support/TempFolder.h"
#include "terrain/BattleLand.h"
#include "terrain/LandServices.h"
#include "terrain/LandTypeTable.h"
#include "xml/XmlNode.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vorn2::tests {

inline std::unique_ptr<NullGfxDevice> MakeLandDevice()
{
    GfxPresentParams params;
    params.backBufferWidth = 640;
    params.backBufferHeight = 480;
    GfxCaps caps;
    caps.maxTextureWidth = 1024;
    caps.maxTextureHeight = 1024;
    return std::make_unique<NullGfxDevice>(params, GfxDisplayMode{640, 480, 60, GfxFormat::Xrgb8888}, caps);
}

// A display that draws on a null device the test can read.
class NullDisplay : public Display {
public:
    NullDisplay()
    {
        auto owned = MakeLandDevice();
        null = owned.get();
        device = std::move(owned);
    }
    NullGfxDevice* null;
};

// A flat square model of the given half size at height 0: footprint
// (-half, -half, half, half).
inline std::string SquareModelXml(float half)
{
    const std::string h = std::to_string(half);
    return "<Model><Poly type=\"fan\">"
           "<V x=\"-" + h + "\" y=\"-" + h + "\" z=\"0\"/><V x=\"" + h + "\" y=\"-" + h + "\" z=\"0\"/>"
           "<V x=\"" + h + "\" y=\"" + h + "\" z=\"0\"/><V x=\"-" + h + "\" y=\"" + h + "\" z=\"0\"/>"
           "</Poly></Model>";
}

// The game as a land sees it: a clock the test sets, models and textures
// made on request, and what was shown to the player.
class FakeLandServices : public LandServices {
public:
    explicit FakeLandServices(GfxDevice* device) : device(device) {}

    const LandTypeTable& LandTypes() override { return types; }
    std::shared_ptr<GfxTexture> GetTexture(const std::string& path) override
    {
        if (path.empty() || missingTextures)
            return nullptr;
        std::shared_ptr<GfxTexture> texture;
        device->CreateTexture(4, 4, GfxFormat::Argb8888, GfxUsage::Texture, texture);
        texturePaths.push_back(path);
        return texture;
    }
    RefPtr<PolyModel> GetModel(const std::string& name) override
    {
        auto found = models.find(name);
        return found != models.end() ? found->second : RefPtr<PolyModel>();
    }
    double Now() override { return now; }
    void ShowSystemMsg(std::string_view key) override { messages.emplace_back(key); }
    void BeginProgress(const char* text) override { progress.emplace_back(text); }
    bool IsShiftDown() override { return shift; }

    // A model of that name from model XML text.
    void AddModel(const std::string& name, const std::string& xml)
    {
        XmlNode root;
        ASSERT_TRUE(SUCCEEDED(root.LoadXml(xml)));
        RefPtr<PolyModel> model(new PolyModel);
        ASSERT_TRUE(SUCCEEDED(model->ParseXml(device, nullptr, root)));
        models[name] = model;
    }

    GfxDevice* device;
    LandTypeTable types;
    std::map<std::string, RefPtr<PolyModel>> models;
    std::vector<std::string> texturePaths;
    std::vector<std::string> messages;
    std::vector<std::string> progress;
    double now = 0.0;
    bool shift = false;
    bool missingTextures = false;
};

// A battle land on a null device in a game folder of its own, with land
// types 1 "grass", 2 "rock", 3 and 7 "sand" loaded.
class LandFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousFolder = GameFolder();
        SetGameFolder(folder.Path());
        folder.Write("Data/LandType.xml",
                     "<Land><Type type=\"grass\" num=\"1\"/><Type type=\"rock\" num=\"2\"/>"
                     "<Type type=\"sand\" num=\"3\"/><Type type=\"sand\" num=\"7\"/>"
                     "<Tex name=\"grass\" path=\"Tex/Land/grass.png\"/><Tex name=\"rock\" path=\"Tex/Land/rock.png\"/>"
                     "<Tex name=\"sand\" path=\"Tex/Land/sand.png\"/></Land>");
        ASSERT_TRUE(SUCCEEDED(services.types.LoadLandTypes("Data/LandType.xml")));
        land.Init(device);
    }
    void TearDown() override { SetGameFolder(previousFolder); }

    // A flat land of w x h cells of 48.
    void MakeFlat(int w, int h) { ASSERT_EQ(land.CreateFlat(w, h, 48.0f, 48.0f), S_OK); }
    float VertexZ(int vertex) const { return land.Vertices().Vertices()[vertex].z; }

    TempFolder folder;
    std::filesystem::path previousFolder;
    NullDisplay display;
    NullGfxDevice* device = display.null;
    FakeLandServices services{device};
    BattleLand land{&services};
};

} // namespace vorn2::tests
