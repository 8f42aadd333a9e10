// The waiting commands that watch the battle.

#include "battle/WaitingCommands.h"

#include "base/NameRegistry.h"
#include "battle/Battle.h"
#include "battle/BattleHost.h"
#include "battle/Trap.h"
#include "events/EventEngine.h"
#include "events/EventHost.h"
#include "graphics/PolyModel.h"
#include "platform/Random.h"
#include "terrain/LandObject.h"

#include <memory>
#include <string>
#include <vector>

namespace vorn2 {

namespace {

// A treasure without a model of its own is picked up within this reach.
constexpr float DefaultTreasureRadius = 48.0f;

// One waiting command whose instances watch the battle.
template <class Instance>
class BattleWaitCommand : public TriggerCommand {
public:
    // Defines the battle's waiting commands. Each BattleWaitCommand is registered under a name and
    // creates a fresh instance of its trigger class bound to the battle. An instance reads its
    // element in Parse, returning false when the element names nothing it can watch, and then
    // answers each Check with true once its wait is over. Most instances run the element's
    // children through the event engine when their condition holds, while Act and MAct move and
    // pose units over time. SelectUnit, IsOutOfFight, PercentShare and ActionId are helpers that
    // the parsers and checks share.
    BattleWaitCommand(const char* name, Battle& battle) : name(name), battle(battle) {}

    const char* Name() const override { return name; }

protected:
    RefPtr<TriggerInstance> CreateInstance() override { return RefPtr<TriggerInstance>(new Instance(battle)); }

private:
    const char* name;
    Battle& battle;
};

// The first unit of the member name `name`, else the unit of `id`.
RefPtr<BattleUnit> SelectUnit(Battle& battle, const VarXmlNode& element)
{
    // The name comes first; the id is tried only when there is no name or no unit of that name,
    // and the result is null when neither finds one.
    const std::string name = element.GetAttr("name");
    BattleUnit* unit = name.empty() ? nullptr : battle.FindUnitByName(name);
    if (!unit && element.HasAttr("id"))
        unit = battle.FindUnitById(element.GetAttrInt("id"));
    return RefPtr<BattleUnit>(unit);
}

// A unit that has fallen counts as gone although it stays on the field
// until its fall has played.
bool IsOutOfFight(const BattleUnit& unit)
{
    return IsUnitGone(unit) || unit.Hp() <= 0.0f;
}

// In double, so that 30 gives the float nearest 0.3, which 30 % of a
// maximum reaches (0.01f would give a share just below it).
float PercentShare(float percent)
{
    return static_cast<float>(percent * 0.01);
}

// The id of a character action name; -1 when it is not registered.
int ActionId(Battle& battle, const std::string& name)
{
    // Unlike a FindOrAdd lookup, Find leaves an unknown name unregistered.
    const NameRegistry* names = battle.Host().ActionNames();
    return names ? names->Find(name) : -1;
}

class TimerTrigger : public TriggerInstance {
public:
    explicit TimerTrigger(Battle& battle) : battle(battle) {}

    bool Parse(const VarXmlNode& element, EventHost&) override
    {
        period = element.GetAttrFloat("time");
        cycle = element.GetAttrInt("cycle");
        // A missing or 0 cycle counts as a single firing; a negative cycle is never counted down,
        // so it fires at every period for the whole battle.
        if (cycle == 0)
            cycle = 1;
        start = battle.Time();
        this->element = element;
        return true;
    }

    // One firing per check at most, so a backlog catches up a period a step.
    bool Check(EventHost& host) override
    {
        // Example: period 1000, start 0 and a check at battle time 3500: this check fires and
        // moves start to 1000, and the next two checks fire as well, moving it to 3000.
        if (battle.Time() - start < period)
            return false;
        host.Events().RunChildren(element);
        if (cycle > 0)
            --cycle;
        start += period;
        // With cycle 2, the first firing leaves 1 and keeps waiting; the second leaves 0 and ends
        // the wait.
        return cycle == 0;
    }

private:
    Battle& battle;
    double start = 0.0;
    double period = 0.0;
    int cycle = 1;
    VarXmlNode element;
};

class StateTrigger : public TriggerInstance {
public:
    // A special attack is action state 5.
    static constexpr int SpecialState = 5;

    explicit StateTrigger(Battle& battle) : battle(battle) {}

    bool Parse(const VarXmlNode& element, EventHost&) override
    {
        unit = SelectUnit(battle, element);
        // Without a unit the command is refused.
        if (!unit)
            return false;
        this->element = element;
        // A missing or 0 share is not checked; "hp" 30 waits until HpBelow(0.3) holds.
        hpRatio = PercentShare(element.GetAttrFloat("hp"));
        mpRatio = PercentShare(element.GetAttrFloat("mp"));
        const std::string act = element.GetAttr("act");
        if (!act.empty())
            wantedState = battle.Host().ActionSlot(act);
        const std::string special = element.GetAttr("special");
        if (!special.empty()) {
            // "special" overrides any "act": it waits for state 5 and, when the Find gives an id
            // above 0, for that skill id.
            wantedState = SpecialState;
            wantedSkill = battle.Host().Skills().Names().Find(special);
        }
        return true;
    }

    bool Check(EventHost& host) override
    {
        // A fallen or gone unit ends the wait without running the children.
        if (IsOutOfFight(*unit))
            return true;
        // Every condition that was given must hold at the same check.
        if (wantedState != -1 && unit->ActionState() != wantedState)
            return false;
        if (wantedSkill > 0 && unit->Weapons().Special().skillId != wantedSkill)
            return false;
        if (hpRatio > 0.0f && !unit->HpBelow(hpRatio))
            return false;
        if (mpRatio > 0.0f && !unit->MpBelow(mpRatio))
            return false;
        host.Events().RunChildren(element);
        return true;
    }

private:
    Battle& battle;
    RefPtr<BattleUnit> unit;
    int wantedState = -1;
    float hpRatio = 0.0f;
    float mpRatio = 0.0f;
    int wantedSkill = 0;
    VarXmlNode element;
};

class ActTrigger : public TriggerInstance {
public:
    explicit ActTrigger(Battle& battle) : battle(battle) {}

    bool Parse(const VarXmlNode& element, EventHost& host) override
    {
        unit = SelectUnit(battle, element);
        if (!unit)
            return false;
        // By default the unit stays where it is and keeps its facing.
        destination = unit->Position();
        facing = unit->Facing();
        const std::string action = element.GetAttr("action");
        if (!action.empty())
            actionId = ActionId(battle, action);
        const std::string move = element.GetAttr("move");
        if (!move.empty()) {
            destination = battle.GetBattleLand().ParsePosition(move);
            // "angle" and "look" below override this facing, with look taking precedence over
            // angle, and angle over the move's direction.
            facing = unit->Position().AngleTo(destination);
        }
        if (element.HasAttr("angle")) {
            facing = element.GetAttrFloat("angle");
            // The angle is applied to the unit at once; a "look" unit's FaceToward below turns it
            // too.
            unit->SetFacing(facing);
        }
        start = element.GetAttrFloat("start");
        span = element.GetAttrFloat("time");
        const std::string look = element.GetAttr("look");
        if (!look.empty()) {
            if (BattleUnit* other = battle.FindUnitByName(look))
                facing = unit->FaceToward(other);
        }
        unit->SetPose(actionId, facing, static_cast<int>(start + elapsed));
        // The first check's dt counts from the parse.
        lastCheck = host.Now();
        return true;
    }

    // The unit glides so that it reaches the destination when `time` is over.
    bool Check(EventHost& host) override
    {
        // Only a gone unit ends the wait; a fallen unit that is still on the field keeps being
        // moved.
        if (IsUnitGone(*unit))
            return true;
        double dt = host.Now() - lastCheck;
        // The step is trimmed so elapsed stops exactly at span: span 1000, elapsed 900 and dt 250
        // give dt 100 and elapsed 1000.
        if (elapsed + dt > span) {
            dt = span - elapsed;
            elapsed = span;
        } else {
            elapsed += dt;
        }
        const Vec3& position = unit->Position();
        // Only x and y are compared, so a unit already at the destination's x and y is not moved.
        if (position.x != destination.x || position.y != destination.y) {
            const double remaining = span - elapsed;
            // When the time left is no more than this step, the unit is warped onto the
            // destination; otherwise it moves dt / remaining of the gap, with remaining measured
            // after this step: elapsed 250 of 1000 after a dt of 250 moves a third of the way.
            if (remaining <= 0.0 || remaining <= dt) {
                unit->Move().Warp(destination);
            } else if (dt > 0.0) {
                const float share = static_cast<float>(dt / remaining);
                unit->Move().Warp({position.x + (destination.x - position.x) * share,
                                   position.y + (destination.y - position.y) * share,
                                   position.z + (destination.z - position.z) * share});
            }
        }
        if (actionId > 0)
            unit->SetPose(actionId, facing, static_cast<int>(start + elapsed));
        // With a time of 0, the first check warps the unit and ends the wait.
        if (elapsed >= span)
            return true;
        lastCheck = host.Now();
        return false;
    }

private:
    Battle& battle;
    RefPtr<BattleUnit> unit;
    int actionId = -1;
    float facing = 0.0f;
    double lastCheck = 0.0;
    double start = 0.0;
    double elapsed = 0.0;
    double span = 0.0;
    Vec3 destination;
};

class MActTrigger : public TriggerInstance {
public:
    explicit MActTrigger(Battle& battle) : battle(battle) {}

    bool Parse(const VarXmlNode& element, EventHost& host) override
    {
        std::vector<RefPtr<BattleUnit>> named;
        // No unit of that name means the command is refused.
        if (battle.CollectUnitsByName(named, element.GetAttr("name")) < 1)
            return false;
        const float delay = element.GetAttrFloat("delay");
        for (RefPtr<BattleUnit>& unit : named) {
            // Each unit gets its own random delay within [0, delay] ms as negative progress, so
            // units start at staggered times; without a delay they all start together.
            const double progress = delay > 0.0f ? -(Random() * static_cast<double>(delay) / RandomMax) : 0.0;
            units.push_back({std::move(unit), progress});
        }
        move = {element.GetAttrFloat("x"), element.GetAttrFloat("y")};
        const std::string action = element.GetAttr("action");
        if (!action.empty())
            actionId = ActionId(battle, action);
        start = element.GetAttrFloat("start");
        span = element.GetAttrFloat("time");
        // Called after units is filled, since Face turns each of them.
        Face(element);
        // Example: x 300 and time 1000 give 0.3 per ms; a time of 0 keeps the whole move, which
        // Glide applies at once.
        if (span > 0.0)
            move = move.Scale(static_cast<float>(1.0 / span));
        lastCheck = host.Now();
        return true;
    }

    // A unit that leaves keeps its place in the list, so every other unit
    // keeps its own delay and progress.
    bool Check(EventHost& host) override
    {
        const double dt = host.Now() - lastCheck;
        int active = 0;
        for (UnitMotion& motion : units) {
            // Skipped units do not count as active, and once none is active the wait ends.
            if (IsUnitGone(*motion.unit) || motion.progress > span)
                continue;
            ++active;
            motion.progress += dt;
            // A unit still in its delay counts as active but neither moves nor poses.
            if (motion.progress < 0.0)
                continue;
            // The first step after a delay covers only the time past 0: progress 50 after a dt of
            // 200 moves 50 ms' worth.
            double step = motion.progress < dt ? motion.progress : dt;
            double poseTime = motion.progress;
            // Overshoot is cut off: span 1000, progress 900 and dt 200 give progress 1100, a step
            // of 100 and pose time 1000, and the next check skips the unit.
            if (motion.progress > span) {
                step -= motion.progress - span;
                poseTime = span;
            }
            if (HasMove())
                Glide(*motion.unit, step);
            if (actionId > 0)
                motion.unit->SetPose(actionId, motion.unit->Facing(), static_cast<int>(start + poseTime));
        }
        if (active == 0)
            return true;
        lastCheck = host.Now();
        return false;
    }

private:
    struct UnitMotion {
        RefPtr<BattleUnit> unit;
        // Milliseconds into the motion; negative while the unit's delay runs.
        double progress = 0.0;
    };

    // A move along one axis counts as a move too.
    bool HasMove() const { return move.x != 0.0f || move.y != 0.0f; }

    // "look" comes before "angle", and angle before the move's own direction; with none of them,
    // every facing is kept.
    void Face(const VarXmlNode& element)
    {
        const std::string look = element.GetAttr("look");
        BattleUnit* other = look.empty() ? nullptr : battle.FindUnitByName(look);
        if (other) {
            for (UnitMotion& motion : units)
                motion.unit->FaceToward(other);
        } else if (element.HasAttr("angle")) {
            for (UnitMotion& motion : units)
                motion.unit->SetFacing(element.GetAttrFloat("angle"));
        } else if (HasMove()) {
            for (UnitMotion& motion : units)
                motion.unit->SetFacing(move.AngleHalfTurns());
        }
    }

    void Glide(BattleUnit& unit, double step)
    {
        // With a positive span the step in ms scales the per-ms move; otherwise the whole move is
        // applied. Height stays as it was.
        const float share = span > 0.0 ? static_cast<float>(step) : 1.0f;
        const Vec3& position = unit.Position();
        unit.Move().Warp({position.x + move.x * share, position.y + move.y * share, position.z});
    }

    Battle& battle;
    std::vector<UnitMotion> units;
    int actionId = -1;
    double lastCheck = 0.0;
    double start = 0.0;
    double span = 0.0;
    // The whole move, per ms once `time` is above 0.
    Vec2 move;
};

class CountTrigger : public TriggerInstance {
public:
    explicit CountTrigger(Battle& battle) : battle(battle) {}

    bool Parse(const VarXmlNode& element, EventHost&) override
    {
        side = element.GetAttr("name");
        count = element.GetAttrInt("count");
        const std::string leader = element.GetAttr("leader");
        if (!leader.empty())
            leaderSide = SideIndex(leader);
        this->element = element;
        return true;
    }

    bool Check(EventHost& host) override
    {
        // Both given counts must be at or below count; with neither attribute, the children run at
        // the first check.
        if (leaderSide >= 0 && battle.CountActivePatys(leaderSide) > count)
            return false;
        if (!side.empty() && battle.GetSide(side).alive > count)
            return false;
        host.Events().RunChildren(element);
        return true;
    }

private:
    Battle& battle;
    std::string side;
    int count = 0;
    int leaderSide = -1;
    VarXmlNode element;
};

class RangeTrigger : public TriggerInstance {
public:
    explicit RangeTrigger(Battle& battle) : battle(battle) {}

    bool Parse(const VarXmlNode& element, EventHost&) override
    {
        length = element.GetAttrFloat("length");
        unit = SelectUnit(battle, element);
        const std::string target = element.GetAttr("taget");
        if (!target.empty())
            targetUnit = battle.FindUnitByName(target);
        const std::string pos = element.GetAttr("pos");
        // Without "pos" a unit is required, or the command is refused.
        if (!pos.empty()) {
            point = battle.GetBattleLand().ParsePosition(pos);
            pointGiven = true;
        } else if (!unit) {
            return false;
        }
        count = element.GetAttrInt("count");
        this->element = element;
        return true;
    }

    bool Check(EventHost& host) override
    {
        // When the watched unit or its target is out of the fight, the wait ends without running
        // the children.
        if (unit) {
            if (IsOutOfFight(*unit))
                return true;
            if (targetUnit) {
                if (IsOutOfFight(*targetUnit))
                    return true;
                // Given both a target and a point, the unit must be within length of each.
                if (unit->Position().Distance(targetUnit->Position()) > length)
                    return false;
            }
            if (pointGiven && unit->Position().Distance(point) > length)
                return false;
        }
        // A positive count also needs at least that many units in range: around the unit with its
        // side index, or around the point with side 0 when there is no unit. With only a unit and
        // no target, point or count, the children run at the first check.
        if (count > 0) {
            const int near = unit ? battle.CountUnitsInRange(unit->Position(), length, unit->SideIndexValue(), true, false)
                                  : battle.CountUnitsInRange(point, length, 0, false, false);
            if (near < count)
                return false;
        }
        host.Events().RunChildren(element);
        return true;
    }

private:
    Battle& battle;
    float length = 0.0f;
    RefPtr<BattleUnit> unit;
    RefPtr<BattleUnit> targetUnit;
    Vec3 point;
    bool pointGiven = false;
    int count = 0;
    VarXmlNode element;
};

class TresTrigger : public TriggerInstance {
public:
    explicit TresTrigger(Battle& battle) : battle(battle) {}

    bool Parse(const VarXmlNode& element, EventHost&) override
    {
        const std::string pos = element.GetAttr("pos");
        if (pos.empty())
            return false;
        LandScape& land = battle.GetBattleLand();
        point = land.ParsePosition(pos);
        // The height is kept relative to the ground at that spot.
        point.z -= land.HeightAt(point.x, point.y);
        const std::string poly = element.GetAttr("poly");
        if (!poly.empty())
            object = land.AddPolyObject(poly, point, element.GetAttrFloat("dir"), 1.0f);
        // The model's radius becomes the pickup reach; without a model, or with a radius that is
        // not positive, 48 is used.
        if (object && object->Model())
            radius = object->Model()->Radius();
        if (radius <= 0.0f)
            radius = DefaultTreasureRadius;
        chance = element.GetAttrInt("per");
        traps = element.GetAttr("traps");
        mons = element.GetAttr("mons");
        this->element = element;
        return true;
    }

    bool Check(EventHost& host) override
    {
        float distance = 0.0f;
        RefPtr<BattleUnit> leader(battle.NearestLeader(point, 0, -1, &distance, nullptr, false));
        // No leader, or none within the radius, keeps the wait going.
        if (!leader || distance > radius)
            return false;
        // The treasure object is removed on pickup whether or not it is trapped.
        if (object)
            battle.GetBattleLand().RemoveObject(object.Get());
        // "per" is a percentage: 0 is never trapped and 100 always is, and a sprung trap takes the
        // place of the children.
        if (Random() % 100 < chance)
            Trap(battle, host).Spring(leader.Get(), traps, mons);
        else
            host.Events().RunChildren(element);
        return true;
    }

private:
    Battle& battle;
    RefPtr<LandObject> object;
    std::string traps;
    std::string mons;
    int chance = 0;
    float radius = 0.0f;
    Vec3 point;
    VarXmlNode element;
};

} // namespace

void RegisterWaitingCommands(EventEngine& engine, Battle& battle)
{
    engine.RegisterTrigger(std::make_unique<BattleWaitCommand<TimerTrigger>>("Timer", battle));
    engine.RegisterTrigger(std::make_unique<BattleWaitCommand<StateTrigger>>("State", battle));
    engine.RegisterTrigger(std::make_unique<BattleWaitCommand<ActTrigger>>("Act", battle));
    engine.RegisterTrigger(std::make_unique<BattleWaitCommand<MActTrigger>>("MAct", battle));
    engine.RegisterTrigger(std::make_unique<BattleWaitCommand<CountTrigger>>("Count", battle));
    engine.RegisterTrigger(std::make_unique<BattleWaitCommand<RangeTrigger>>("Range", battle));
    engine.RegisterTrigger(std::make_unique<BattleWaitCommand<TresTrigger>>("Tres", battle));
}

} // namespace vorn2
