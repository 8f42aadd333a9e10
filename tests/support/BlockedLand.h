// The path-finder benchmark's land, shared with the test that pins its routes.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "graphics/PolyModel.h"
#include "platform/gfx/null/NullGfx.h"
#include "terrain/BattleLand.h"
#include "terrain/LandServices.h"
#include "xml/XmlNode.h"

namespace vorn2::tests {

// One flat square model, 20 units across before scaling.
class SquareModelServices : public LandServices {
public:
    explicit SquareModelServices(GfxDevice& device)
    {
        XmlNode root;
        root.LoadXml(R"(<M><Poly type="fan"><V x="-10" y="-10" z="0"/><V x="10" y="-10" z="0"/>)"
                     R"(<V x="10" y="10" z="0"/><V x="-10" y="10" z="0"/></Poly></M>)");
        model = new PolyModel;
        model->ParseXml(&device, nullptr, root);
    }
    RefPtr<PolyModel> GetModel(const std::string&) override { return model; }

private:
    RefPtr<PolyModel> model;
};

// A battle land of 100 x 100 cells of 48 with 200 turned blocks of 20 to 80
// units across, and 1,000 start and goal pairs on free ground, all drawn from
// one fixed seed.
struct BlockedLand {
    static constexpr float UnitSize = 12.0f;
    static constexpr int Searches = 1000;
    static constexpr int Blocks = 200;

    BlockedLand() : device({}, GfxDisplayMode{640, 480, 60, GfxFormat::Xrgb8888}, GfxCaps{}), models(device), land(&models)
    {
        land.Init(&device);
        land.CreateFlat(100, 100, 48.0f, 48.0f);
        std::mt19937 random(20);
        std::uniform_real_distribution<float> place(200.0f, 4600.0f);
        std::uniform_real_distribution<float> scale(1.0f, 4.0f);
        std::uniform_real_distribution<float> dir(0.0f, 2.0f);
        for (int i = 0; i < Blocks; ++i) {
            // Drawn in the order the land was first made in, last attribute first.
            const float turn = dir(random);
            const float size = scale(random);
            const float y = place(random);
            const float x = place(random);
            XmlNode element;
            element.LoadXml("<Poly type=\"block\" name=\"square\" x=\"" + std::to_string(x) + "\" y=\"" +
                            std::to_string(y) + "\" scale=\"" + std::to_string(size) + "\" dir=\"" +
                            std::to_string(turn) + "\"/>");
            land.PlaceObject(element);
        }
        std::uniform_real_distribution<float> anywhere(100.0f, 4700.0f);
        auto freePoint = [&] {
            for (;;) {
                const Vec3 p{anywhere(random), anywhere(random), 0.0f};
                if (!land.HitObject(p, UnitSize))
                    return p;
            }
        };
        for (int i = 0; i < Searches; ++i)
            pairs.push_back({freePoint(), freePoint()});
    }

    struct Pair {
        Vec3 start;
        Vec3 goal;
    };

    NullGfxDevice device;
    SquareModelServices models;
    BattleLand land;
    std::vector<Pair> pairs;
};

} // namespace vorn2::tests
