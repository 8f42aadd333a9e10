#pragma once

// A battle host that holds an empty game: a settable clock and a count of
// the trigger checks.

#include "battle/BattleHost.h"
#include "data/SkillTable.h"
#include "state/GameData.h"
#include "state/StateServices.h"

#include <functional>
#include <string>
#include <string_view>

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
    void PlaySound(std::string_view) override {}

    double now = 0.0;
    int triggerChecks = 0;
    std::function<void()> onTriggers;
    StateServices services;
    GameData game{&services};
    SkillTable skills;
};

} // namespace vorn2::test
