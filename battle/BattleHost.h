#pragma once

// What the battle asks of the rest of the game; the application implements it.

#include "base/RefCounted.h"

#include <string>
#include <string_view>

namespace vorn2 {

class ActionSounds;
class CharaDef;
class Display;
class GameData;
class NameRegistry;
class SkillTable;
class StateServices;
class WindowUnit;

class BattleHost {
public:
    virtual ~BattleHost() = default;

    // Milliseconds of the game clock.
    virtual double Now() = 0;
    // Checks the waiting event commands; runs once every battle step.
    virtual void UpdateTriggers() = 0;
    virtual GameData& Game() = 0;
    virtual StateServices& Services() = 0;
    virtual const SkillTable& Skills() = 0;
    virtual bool FindCharaDef(const std::string& name, RefPtr<CharaDef>& definition) = 0;
    // A blocking window is open: the battle draws only its markers over the field.
    virtual bool HasBlockingWindow() = 0;
    // Tells the party HP window of a new party of the player.
    virtual void SendToPatyHp(int patyId) = 0;
    virtual bool ShowUnitStatus(WindowUnit& unit) = 0;
    virtual void PlaySound(std::string_view name) = 0;
    // The sounds of character actions at a position; none is silence.
    virtual ActionSounds* Sounds() { return nullptr; }
    // The ids of character action names; without it weapons play their slot's action.
    virtual NameRegistry* ActionNames() { return nullptr; }
};

} // namespace vorn2
