// Event scripts on a headless game: the input is run as an event file by the
// event engine (flow, flag and variable commands). Text after a line "%%XSL%%"
// becomes the stylesheet "Event/Fuzz.xsl" that CallTrans may name. Whatever a
// script does, the game keeps its rules and saves to a file that loads again.

#include "events/EventEngine.h"
#include "events/EventHost.h"
#include "state/GameData.h"
#include "state/StateServices.h"
#include "tests/fuzz/FuzzHub.h"
#include "xml/XmlNode.h"

#include <memory>
#include <string_view>

using namespace vorn2;

namespace {

constexpr std::string_view StylesheetMark = "\n%%XSL%%\n";

// The application's share of the event language, without windows or world map.
class HeadlessHost : public EventHost {
public:
    HeadlessHost(fuzz::HubGame& world, StateServices& services) : world_(world), game_(&services), engine_(this)
    {
        game_.InstallVariableExpansion();
        game_.Start();
    }

    EventEngine& Events() override { return engine_; }
    GameData& Game() override { return game_; }
    XmlNode GetDocument(std::string_view path) override { return world_.hub.Xml().Get(std::string(path)); }
    void ResyncClock() override {}
    int BlockingWindowCount() override { return 0; }
    bool SetMode(int mode) override
    {
        if (mode == mode_)
            return false;
        engine_.ClearTriggers();
        if (mode == -1)
            engine_.ClearQueue();
        mode_ = mode;
        return true;
    }
    bool IsRollBelow(int n) override { return n > 50; }
    double Now() override { return 0.0; }

private:
    fuzz::HubGame& world_;
    GameData game_;
    EventEngine engine_;
    int mode_ = -1;
};

struct World {
    fuzz::HubGame hub;
    StateServices services;

    World()
    {
        if (FAILED(hub.hub.Load(hub.device.get())))
            fuzz::Fail("the sample game's tables do not load");
        services.SetTables(&hub.hub.Items(), &hub.hub.Jobs(), &hub.hub.Pasons());
    }
};

void CheckRules(GameData& game, StateServices& services)
{
    fuzz::Check(game.Money() >= 0 && game.Money() <= MaxMoney, "money outside its range");
    for (const auto& [id, entry] : game.Inventory())
        fuzz::Check(id >= 1 && entry.count >= 1 && entry.count <= MaxItemCount, "an inventory entry outside the rules");

    fuzz::Check(game.Save("Save/Fuzz.sav") == S_OK, "the game does not save");
    GameData loaded(&services);
    fuzz::Check(loaded.Load("Save/Fuzz.sav") == S_OK, "a saved game does not load");
    fuzz::Check(loaded.Money() == game.Money() && loaded.Stage() == game.Stage(), "a saved game loads different");
    fuzz::Check(loaded.Inventory() == game.Inventory(), "a saved game loads another inventory");
    fuzz::Check(loaded.Roster().size() == game.Roster().size(), "a saved game loads another roster");
}

} // namespace

VORN2_FUZZ_SET_UP_BEFORE_INPUTS(World)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    World& world = fuzz::SharedWorld<World>();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t mark = input.find(StylesheetMark);
    world.hub.game.Write("Event/Fuzz.xml", input.substr(0, mark));
    world.hub.game.Write("Event/Fuzz.xsl", mark == std::string_view::npos ? std::string_view()
                                                                           : input.substr(mark + StylesheetMark.size()));
    {
        HeadlessHost host(world.hub, world.services);
        host.Events().RunFile("Event/Fuzz.xml");
        host.Events().UpdateTriggers();
        CheckRules(host.Game(), world.services);
    }
    world.hub.Forget();
    return 0;
}
