// The Paty, Move and Bat event elements.

#include "battle/BattleCommands.h"

#include "battle/Battle.h"
#include "battle/BattleHost.h"
#include "data/SkillTable.h"
#include "events/EventEngine.h"
#include "events/ScriptCommand.h"

#include <memory>
#include <set>
#include <vector>

namespace vorn2 {

namespace {

// Passes the whole element to Battle::AddPaty and returns true whatever that call yields, so a
// Paty element never fails the event.
class PatyCommand : public ScriptCommand {
public:
    explicit PatyCommand(Battle& battle) : battle(battle) {}

    bool Execute(const VarXmlNode& element, EventHost&) override
    {
        battle.AddPaty(element);
        return true;
    }
    const char* Name() const override { return "Paty"; }

private:
    Battle& battle;
};

// The units a Bat element names: those of the name in list order, then the
// unit of the id.
std::vector<RefPtr<BattleUnit>> SelectUnits(Battle& battle, const VarXmlNode& element)
{
    // With neither name nor id the list is empty; a unit matched by both its name and its id
    // appears twice, and callers then act on it twice.
    std::vector<RefPtr<BattleUnit>> units;
    const std::string name = element.GetAttr("name");
    if (!name.empty())
        battle.CollectUnitsByName(units, name);
    if (element.HasAttr("id")) {
        if (BattleUnit* unit = battle.FindUnitById(element.GetAttrInt("id")))
            units.push_back(RefPtr<BattleUnit>(unit));
    }
    return units;
}

// Walk orders: to a point, to a named unit's position, or by an offset from
// where each unit stands ("shift"). Engaged units are left fighting.
class MoveCommand : public ScriptCommand {
public:
    explicit MoveCommand(Battle& battle) : battle(battle) {}

    bool Execute(const VarXmlNode& element, EventHost&) override
    {
        const std::vector<RefPtr<BattleUnit>> units = SelectUnits(battle, element);
        if (units.empty())
            return false;
        // x and y are the destination, unless taget names a unit; with shift they act as an offset
        // instead, e.g. shift=1, x=10, y=-5 sends a unit standing at (100,200) to (110,195); with
        // both taget and shift, the named unit's position becomes the offset.
        Vec3 destination{element.GetAttrFloat("x"), element.GetAttrFloat("y"), 0.0f};
        const std::string target = element.GetAttr("taget");
        if (!target.empty()) {
            const BattleUnit* unit = battle.FindUnitByName(target);
            // An unknown target fails the whole element before any unit is moved.
            if (!unit)
                return false;
            destination = unit->Position();
        }
        const bool shift = element.GetAttrInt("shift") != 0;
        for (const RefPtr<BattleUnit>& unit : units) {
            if (unit->IsEngaged())
                continue;
            // Only x and y reach MoveTo, so a unit's height plays no part in where it walks.
            const Vec3 point = shift ? unit->Position() + Vec3{destination.x, destination.y, 0.0f} : destination;
            unit->Move().MoveTo(point.x, point.y, false);
        }
        // True even when every selected unit was engaged and none moved.
        return true;
    }
    const char* Name() const override { return "Move"; }

private:
    Battle& battle;
};

enum class EscapeKind { None, Paty, Army };

// Any other text, including a different case, gives None, which Escape treats as nothing to do, so
// the element returns false.
EscapeKind ParseEscape(const std::string& text)
{
    if (text == "paty")
        return EscapeKind::Paty;
    if (text == "army")
        return EscapeKind::Army;
    return EscapeKind::None;
}

class BatCommand : public ScriptCommand {
public:
    explicit BatCommand(Battle& battle) : battle(battle) {}

    // Only the first present one of tactics, waza, brave and escape is acted on, in that order;
    // e.g. an element with both tactics and brave only changes tactics, and an element with none
    // of them returns false.
    bool Execute(const VarXmlNode& element, EventHost&) override
    {
        const std::vector<RefPtr<BattleUnit>> units = SelectUnits(battle, element);
        const std::string tactics = element.GetAttr("tactics");
        if (!tactics.empty())
            return SetTactics(units, TacticsId(tactics));
        const std::string waza = element.GetAttr("waza");
        if (!waza.empty())
            return UseSpecial(units, waza);
        const float brave = element.GetAttrFloat("brave");
        // A brave of 0 counts as absent and falls through to escape.
        if (brave != 0.0f)
            return AddBrave(units, brave);
        const std::string escape = element.GetAttr("escape");
        if (!escape.empty())
            return Escape(units, ParseEscape(escape));
        return false;
    }
    const char* Name() const override { return "Bat"; }

private:
    static bool SetTactics(const std::vector<RefPtr<BattleUnit>>& units, int32_t tactics)
    {
        bool any = false;
        for (const RefPtr<BattleUnit>& unit : units) {
            // The call comes before the || so it runs for every party even after one succeeded; a
            // party reached through several units is set once per unit, and units without a party
            // are skipped.
            if (BattlePaty* paty = unit->Paty())
                any = paty->SetTactics(tactics) || any;
        }
        return any;
    }

    // Each unit starts the special attack if it may; an unlisted skill starts none.
    bool UseSpecial(const std::vector<RefPtr<BattleUnit>>& units, const std::string& skill)
    {
        // Ids of 0 or below start nothing; the id test comes first so UseSpecial is not called for
        // them.
        const int32_t id = battle.Host().Skills().Names().Find(skill);
        bool any = false;
        for (const RefPtr<BattleUnit>& unit : units)
            any = (id > 0 && unit->UseSpecial(id)) || any;
        return any;
    }

    // Once per distinct party, in the order of the party ids.
    static bool AddBrave(const std::vector<RefPtr<BattleUnit>>& units, float brave)
    {
        // Keying by party id removes repeats and orders the calls, e.g. units of parties 7, 2, 7
        // add brave to party 2, then 7, once each.
        std::map<int, RefPtr<BattlePaty>> parties;
        for (const RefPtr<BattleUnit>& unit : units) {
            if (BattlePaty* paty = unit->Paty())
                parties[paty->Id()] = paty;
        }
        for (const auto& [id, paty] : parties)
            paty->AddBrave(brave);
        return !parties.empty();
    }

    bool Escape(const std::vector<RefPtr<BattleUnit>>& units, EscapeKind kind)
    {
        bool any = false;
        for (const RefPtr<BattleUnit>& unit : units) {
            if (kind == EscapeKind::Paty) {
                if (RefPtr<BattlePaty> paty = unit->Paty())
                    any = paty->Withdraw() || any;
            } else if (kind == EscapeKind::Army) {
                // Army withdraws the unit's whole side, once per selected unit, and succeeds when
                // WithdrawSide reports more than zero.
                any = battle.WithdrawSide(unit->SideIndexValue()) > 0 || any;
            }
        }
        return any;
    }

    Battle& battle;
};

} // namespace

void RegisterBattleCommands(EventEngine& engine, Battle& battle)
{
    // The engine receives one instance of each command, and each holds a reference to this battle.
    engine.Register(std::make_unique<PatyCommand>(battle));
    engine.Register(std::make_unique<MoveCommand>(battle));
    engine.Register(std::make_unique<BatCommand>(battle));
}

} // namespace vorn2
