#pragma once

// Battle hosts for tests: one that holds an empty game, with a settable
// clock, a count of the trigger checks, a record of the sounds and
// balloons asked for and the item icons given; one over the game and
// skills of a table world.

#include "battle/BattleHost.h"
#include "data/SkillTable.h"
#include "data/TableTestSupport.h"
#include "graphics/SpriteQuad.h"
#include "state/GameData.h"
#include "state/StateServices.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vorn2::test {

class FakeHost : public BattleHost {
public:
    double Now() override { return now; }
    void UpdateTriggers() override
    {
        ++triggerChecks;
        if (onTriggers)
            onTriggers();
    }
    GameData& Game() override { return game; }
    StateServices& Services() override { return services; }
    const SkillTable& Skills() override { return skills; }
    bool FindCharaDef(const std::string&, RefPtr<CharaDef>&) override { return false; }
    bool HasBlockingWindow() override { return false; }
    void SendToPatyHp(int) override {}
    bool ShowUnitStatus(WindowUnit&) override { return false; }
    void PlaySound(std::string_view name) override { sounds.emplace_back(name); }
    bool ShowPopupMsg(WindowUnit*, const std::string& text) override
    {
        popups.push_back(text);
        return true;
    }
    // The message of a key is the key in brackets.
    std::string SystemMsg(const std::string& key) override { return "[" + key + "]"; }
    SpriteQuad* ItemIcon(int id) override
    {
        auto found = icons.find(id);
        return found == icons.end() ? nullptr : found->second.Get();
    }

    double now = 0.0;
    int triggerChecks = 0;
    std::function<void()> onTriggers;
    std::vector<std::string> sounds;
    std::vector<std::string> popups;
    std::map<int, RefPtr<SpriteQuad>> icons;
    StateServices services;
    GameData game{&services};
    SkillTable skills;
};

// The game, services and skills of a table world.
class WorldBattleHost : public FakeHost {
public:
    WorldBattleHost(TableWorld& world, SkillTable& skills) : world(world), worldSkills(skills) {}
    GameData& Game() override { return *world.game; }
    StateServices& Services() override { return world.services; }
    const SkillTable& Skills() override { return worldSkills; }

    TableWorld& world;
    SkillTable& worldSkills;
};

} // namespace vorn2::test
