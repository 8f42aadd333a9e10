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
class SpriteQuad;
class NameRegistry;
class SkillTable;
class StateServices;
class WindowUnit;
class XmlNode;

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
    // Runs the element's children as event commands now; how many returned true.
    virtual int RunEventChildren(const XmlNode&) { return 0; }

    // A timed balloon over the unit, or standing free without one; false
    // when nothing is shown (so by default).
    virtual bool ShowPopupMsg(WindowUnit*, const std::string&) { return false; }
    // The text of a key of the system messages; empty by default.
    virtual std::string SystemMsg(const std::string&) { return {}; }
    // The action slot (0 to 7) whose chain starts with the name, -1 when none.
    virtual int ActionSlot(const std::string&) { return -1; }
    // The icon of the item, which the table keeps; null without one (so by default).
    virtual SpriteQuad* ItemIcon(int) { return nullptr; }
    // The sounds of character actions at a position; none is silence.
    virtual ActionSounds* Sounds() { return nullptr; }
    // The ids of character action names; without it weapons play their slot's action.
    virtual NameRegistry* ActionNames() { return nullptr; }
};

} // namespace vorn2
