#pragma once

#include "base/NameRegistry.h"
#include "data/TableTestSupport.h"
#include "graphics/Canvas.h"
#include "graphics/CharaDef.h"
#include "support/WindowTestSupport.h"

#include <set>
#include <string>

namespace vorn2::tests {

// Canvas lookups that know the character definitions named in charas (each
// an empty definition); every other lookup finds nothing.
class CharaOnlyResources : public CanvasResources {
public:
    TexRect FindSystemPlane(std::string_view) override { return TexRect(); }
    TexRect FindImage(std::string_view) override { return TexRect(); }
    bool FindSkillPlanes(int, TexRect&, TexRect&) override { return false; }
    TexRect FindLevelPlane(int) override { return TexRect(); }
    int MaxSkillLevel() override { return 0; }
    bool FindCharaDef(const std::string& name, RefPtr<CharaDef>& definition) override
    {
        definition.Reset();
        if (!charas.count(name))
            return false;
        definition = new CharaDef(actionNames, planeFiles);
        return true;
    }

    std::set<std::string> charas;
    NameRegistry actionNames;
    NoPlaneFiles planeFiles;
};

// The fake window host over the small table world: its game, items and
// persons are what the windows see.
class TableWindowHost : public FakeWindowHost {
public:
    GameData& Game() override { return *world.game; }
    const ItemTable& Items() override { return world.items; }

    test::TableWorld world;
};

// A window manager on the table world, with the member characters known to
// the canvas and a default font defined.
class PartyFixture {
public:
    PartyFixture()
    {
        host.manager = &manager;
        resources.charas = {"brave", "hero"};
        SetCanvasResources(&resources);
        manager.Fonts().DefineFont("default", "MS Gothic", 14, "");
    }
    ~PartyFixture() { SetCanvasResources(nullptr); }
    PartyFixture(const PartyFixture&) = delete;
    PartyFixture& operator=(const PartyFixture&) = delete;

    GameData& Game() { return *host.world.game; }
    StateServices& Services() { return host.world.services; }
    RefPtr<TestWindow> Open(const std::string& kind, int x, int y)
    {
        RefPtr<TestWindow> window(new TestWindow(kind, 0, &log));
        window->SetPosition(x, y);
        manager.AddWindow(window.Get());
        return window;
    }

    CharaOnlyResources resources;
    TableWindowHost host;
    GameWindowManager manager{host};
    std::vector<std::string> log;
};

} // namespace vorn2::tests
