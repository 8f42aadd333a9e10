// What a battle unit does each 20 ms step: regeneration and the action
// gauge, its action states, engaging, attacking, retreating, resting,
// staggering, dying and the special attacks.

#include "base/NameRegistry.h"
#include "battle/Battle.h"
#include "battle/BattleHost.h"
#include "battle/BattleSides.h"
#include "battle/BattleUnit.h"
#include "battle/EffectSystem.h"
#include "battle/HitResolution.h"
#include "data/JobTable.h"
#include "graphics/CharaDef.h"
#include "platform/Random.h"

#include <algorithm>
#include <cmath>

namespace vorn2 {

namespace {

constexpr int32_t StepMs = 20;
constexpr float HoverRise = 0.2f;
constexpr float GaugeBase = 400.0f;
// Share of maximum HP and MP healed each resting step once the gauge is full, raised by the
// medical lead.
constexpr float RestRate = 0.001f;
// An engaged walk re-plans its route toward the enemy once the route is older than this many ms.
constexpr double RouteRefresh = 250.0;
// Squared: a flight point no more than 9 away is not walked, and the unit rests instead.
constexpr float FleeTooNearSq = 81.0f;
constexpr int SlotDamage = 4;
constexpr int SlotDead = 7;
// The frame a fallen unit shows once its dying animation has played.
constexpr const char* DeleteAction = "delete";

} // namespace

void BattleUnit::Step()
{
    // A removed unit acts no more; as a leader it still turns an ordered mode to idle and checks
    // engagement for its party.
    if (removed) {
        if (leader) {
            if (patyMode == PatyOrdered)
                SetPatyMode(PatyIdle);
            CheckEngage();
        }
        return;
    }
    Tick();
    if (hpBarTimer > 0)
        hpBarTimer -= StepMs;
    // Block units only push others apart and run their state, with no knock and no program.
    if (battleType == Block) {
        PushApart();
        UpdateState();
        return;
    }
    // Knock is applied first; an engaged unit then takes EngagedStep, and otherwise a unit's
    // program, when it has one, replaces the state handlers.
    move.ApplyKnock();
    if (patyMode == PatyEngaged) {
        EngagedStep();
        return;
    }
    if (program.HasProgram()) {
        program.Run(*this);
        return;
    }
    UpdateState();
}

void BattleUnit::Tick()
{
    // A fallen unit neither regenerates nor fills its gauge; a staggering one regenerates, but its
    // hover and gauge wait.
    if (Hp() <= 0.0f)
        return;
    Regenerate();
    if (actionState == StateStagger)
        return;
    const float fly = Passive().fly;
    if (fly > 0.0f) {
        hover = std::min(hover + HoverRise, fly);
        position.z = hover + move.GroundHeight();
    }
    // With speed 100 and no active lead bonus the gauge gains 500 a step; active 0.5 makes it 750.
    if (gauge < GaugeFull)
        gauge += (stats.now[StatSpd] + GaugeBase) * (1.0f + Leads().active);
}

void BattleUnit::Regenerate()
{
    const float maxHp = stats.max[StatHp];
    if (stats.now[StatHp] >= maxHp)
        return;
    if (Passive().regene > 0.0f)
        AddHp(Passive().regene * maxHp);
    // lifetrans turns MP into HP: maxHp 1000, lifetrans 0.01 and 30 HP missing give a gain of 10,
    // costing 10 times magForce MP.
    const float lifetrans = Leads().lifetrans;
    if (lifetrans > 0.0f && stats.now[StatHp] < maxHp) {
        float gain = std::min(lifetrans * maxHp, maxHp - stats.now[StatHp]);
        const float cost = gain * Leads().magForce;
        if (cost > stats.now[StatMp])
            gain = stats.now[StatMp];
        AddHp(gain);
        AddMp(-cost);
    }
}

int32_t BattleUnit::SetState(int32_t state, bool resetTimer)
{
    // Setting the current state again changes nothing and returns it; a change returns 0 after
    // reporting the combo and clearing the pose, and keeps the timer unless resetTimer is set.
    if (state == actionState)
        return state;
    actionState = state;
    ResetCombo();
    if (resetTimer)
        stateTimer = 0;
    ClearPose();
    return 0;
}

void BattleUnit::UpdateState()
{
    switch (actionState) {
    case StateIdle:
        UpdateIdle();
        break;
    case StateApproach:
        UpdateApproach();
        break;
    case StateAttack:
        UpdateAttack();
        break;
    case StateWalk:
        UpdateWalk();
        break;
    case StateStagger:
        UpdateStagger();
        break;
    case StateSpecial:
        UpdateSpecial();
        break;
    case StateRest:
        UpdateRest();
        break;
    case StateDown:
        UpdateDown();
        break;
    default:
        break;
    }
}

bool BattleUnit::AdvanceAnimation()
{
    ClearPose();
    if (!chara)
        return true;
    stateTimer += StepMs;
    // Every state times its animation by the attack action's length at the current facing; true
    // once per finished loop, which restarts the timer. Without a character definition each call
    // counts as a finished loop.
    if (stateTimer < chara->GetDirectionLength(weapons.AttackAction(), facing))
        return false;
    stateTimer = 0;
    return true;
}

// --- the state handlers ------------------------------------------------------

void BattleUnit::UpdateIdle()
{
    if (patyMode == PatyIdle && (Hp() < MaxHp() || Mp() < MaxMp())) {
        StartRest();
        return;
    }
    AdvanceAnimation();
    if (IsPatyMoving()) {
        if (leader) {
            SetState(StateWalk, true);
            move.FaceRouteTarget();
        } else {
            move.ReturnToPlace();
        }
        return;
    }
    if (leader) {
        DecideTactics();
        CheckEngage();
    } else {
        move.RejoinLeader();
    }
}

void BattleUnit::UpdateApproach()
{
    const BattleUnit* target = targets.CachedTarget();
    // The approach ends when the picked target is gone or out of weapon range or the party moves;
    // the attack starts in the step the gauge is full.
    if (!target || !weapons.InRange(*target) || IsPatyMoving()) {
        ToIdle();
        return;
    }
    AdvanceAnimation();
    if (gauge >= GaugeFull)
        StartAttack();
}

void BattleUnit::UpdateAttack()
{
    if (!AdvanceAnimation()) {
        weapons.UpdateAttack(stateTimer);
        return;
    }
    // At the loop's end the attack hold is released and the attack fired once; the unit then stays
    // in the attack while any other hold keeps busyCount above zero.
    if (attackHold.IsAttached()) {
        attackHold.Release();
        weapons.FireAttack();
    }
    if (busyCount.load() > 0)
        return;
    // A rush leaves the gauge full for another attack at once; otherwise it empties.
    if (stats.abilities.NextRush())
        FillGauge();
    else
        gauge = 0.0f;
    weapons.SelectExtra(0);
    ToIdle();
}

void BattleUnit::UpdateWalk()
{
    move.WalkStep();
}

void BattleUnit::UpdateStagger()
{
    staggerTime -= static_cast<float>(StepMs);
    if (staggerTime > 0.0f) {
        AdvanceAnimation();
    } else {
        // A unit at or below escapeHp does not resume attacking or approaching after a stagger.
        if ((previousState == StateAttack || previousState == StateApproach) && Hp() <= escapeHp) {
            previousState = StateIdle;
            ToIdle();
        }
        if (previousState == StateIdle || previousState == StateWalk || previousState == StateSpecial) {
            ToIdle();
        } else if (move.IsRoutePending() || (!leader && IsPatyMoving())) {
            ToIdle();
        } else {
            actionState = previousState;
        }
        ResetCombo();
        if (actionState == StateWalk)
            move.FaceRouteTarget();
    }
    hover = std::max(hover - 1.0f, 0.0f);
    position.z = hover + move.GroundHeight();
}

void BattleUnit::UpdateSpecial()
{
    if (!AdvanceAnimation())
        return;
    // As with the attack, the special fires once at the loop's end, and the gauge empties only
    // when no hold is left.
    if (specialHold.IsAttached()) {
        specialHold.Release();
        weapons.FireSpecial();
    }
    if (busyCount.load() <= 0) {
        gauge = 0.0f;
        ToIdle();
    }
}

void BattleUnit::UpdateRest()
{
    AdvanceAnimation();
    if (gauge >= GaugeFull) {
        // With medical 0 and 1000 maximum HP, each step after the gauge fills heals 1 HP; full HP
        // and MP end the rest.
        const float h = (1.0f + Leads().medical) * RestRate;
        if (Heal(h * MaxHp(), h * MaxMp()))
            ToIdle();
    }
    // Only tactics that seek a fight call a hurt leader up; a wandering party heals first.
    if (leader && !CheckEngage() && ai.IsActive())
        DecideTactics();
}

void BattleUnit::UpdateDown()
{
    if (!AdvanceAnimation())
        return;
    const NameRegistry* actions = Host().ActionNames();
    // Once the dying animation has played, the "delete" action is shown (-1 without action names)
    // and the unit is marked removed, so Step stops running it.
    SetPose(actions ? actions->Find(DeleteAction) : -1, facing, 0);
    removed = true;
}

// --- engaged behaviour -------------------------------------------------------

void BattleUnit::EngagedStep()
{
    if (leader)
        CheckEngage();
    if (program.HasProgram()) {
        program.Run(*this);
        return;
    }
    DefaultBehaviour();
}

void BattleUnit::DefaultBehaviour()
{
    // The checks run in priority order: busy units and pending routes first, then no enemy,
    // escape, low HP, an action in progress, an attack in range, no usable weapon, and last a walk
    // toward the enemy.
    if (patyMode != PatyEngaged) {
        UpdateState();
        return;
    }
    if (IsBusy() || battleType == NoBat) {
        UpdateState();
        return;
    }
    if (move.IsRoutePending()) {
        const bool wasOrdered = move.IsOrdered();
        UpdateState();
        // An ordered move that has just ended farther than escape from any enemy turns into a
        // rest, unless the unit rages.
        if (wasOrdered && !move.IsRoutePending()) {
            float distance = 0.0f;
            battle.NearestEnemy(*this, &distance);
            if (distance > BattleSettings().escape && battleType != Raging)
                StartRest();
        }
        return;
    }
    BattleUnit* enemy = targets.NearestEnemy();
    if (!enemy) {
        Disengage();
        return;
    }
    if (battleType == Escape) {
        KeepAway(enemy);
        UpdateState();
        return;
    }
    if (Hp() <= escapeHp && battleType != Raging) {
        // The flight is walked, or the rest taken, in the step that chose it.
        Retreat(enemy);
        UpdateState();
        return;
    }
    if (IsInAction()) {
        UpdateState();
        return;
    }
    if (weapons.ChooseWeapon(enemy) && weapons.InRange(*enemy)) {
        ReadyAttack();
        return;
    }
    if (!weapons.CurrentUsable()) {
        StartRest();
        return;
    }
    if (battleType == NoMove) {
        UpdateState();
        return;
    }
    // A new route toward the enemy is planned when not walking or when the route is older than
    // RouteRefresh, unless rejoining the leader took over; the walk then steps at once.
    if ((actionState != StateWalk || move.RouteOlderThan(RouteRefresh)) && !move.RejoinLeader())
        move.ApproachUnit(*enemy, false);
    UpdateWalk();
}

bool BattleUnit::CheckEngage()
{
    if (patyMode == PatyOrdered)
        return false;
    // A party not yet engaged engages when its nearest enemy is nearer than batin; an engaged one
    // stays while it is nearer than batkeep, then moves on if a route is pending or goes idle.
    const float limit = patyMode == PatyEngaged ? BattleSettings().batkeep : BattleSettings().batin;
    if (targets.NearestEnemy() && targets.NearestDistance() < limit) {
        if (patyMode != PatyEngaged)
            SetPatyMode(PatyEngaged);
        return true;
    }
    if (patyMode == PatyEngaged)
        SetPatyMode(move.IsRoutePending() ? PatyMoving : PatyIdle);
    return false;
}

bool BattleUnit::SetPatyMode(int32_t mode)
{
    if (!leader || !paty)
        return false;
    return paty->SetMode(mode);
}

void BattleUnit::OnPatyMode(int32_t mode)
{
    patyMode = mode;
    // Engaging picks the first usable weapon and stops walking, approaching and resting; any other
    // mode stops approach or rest and sends the unit back to its place, and idle also ends actions
    // that do not keep it busy.
    if (mode == PatyEngaged) {
        weapons.PickFirstUsable();
        if (actionState == StateWalk)
            ToIdle();
        StopApproachOrRest();
        return;
    }
    if (mode == PatyIdle && !IsBusy())
        ToIdle();
    StopApproachOrRest();
    move.ReturnToPlace();
}

void BattleUnit::StopApproachOrRest()
{
    if (actionState == StateApproach || actionState == StateRest)
        ToIdle();
}

bool BattleUnit::IsBusy() const
{
    return actionState == StateStagger || actionState == StateSpecial || actionState == StateDown ||
           busyCount.load() > 0;
}

// --- transitions -------------------------------------------------------------

void BattleUnit::ToIdle()
{
    SetState(StateIdle, false);
    specialHold.Release();
    attackHold.Release();
    // Both holds are released on every return to idle. When StopRoute answers false the unit walks
    // on toward the route target; otherwise it rejoins its leader or, when not engaged, returns to
    // its place.
    if (!move.StopRoute()) {
        SetState(StateWalk, false);
        move.FaceRouteTarget();
    } else if (!move.RejoinLeader() && !IsEngaged()) {
        move.ReturnToPlace();
    }
}

void BattleUnit::ReadyAttack()
{
    move.ResetRun();
    if (!weapons.CurrentUsable()) {
        StartRest();
        return;
    }
    // A full gauge starts the attack at once; otherwise the unit may sidestep its mates this step,
    // or else it approaches, facing the picked target.
    if (gauge >= GaugeFull) {
        StartAttack();
        return;
    }
    BattleUnit* target = targets.PickedTarget();
    if (target && move.SidestepMates(*target, false))
        return;
    SetState(StateApproach, true);
    FaceToward(target);
}

void BattleUnit::StartAttack()
{
    SetState(StateAttack, true);
    weapons.StartAttack();
    attackHold.Attach(&busyCount);
}

void BattleUnit::StartRest()
{
    SetState(StateRest, true);
    gauge = 0.0f;
    move.ResetRun();
}

void BattleUnit::Disengage()
{
    if (patyMode != PatyEngaged)
        SetPatyMode(PatyIdle);
    move.ResetRun();
    if (!IsBusy())
        SetState(StateIdle, false);
    if (!IsEngaged())
        move.ReturnToPlace();
}

void BattleUnit::Retreat(BattleUnit* threat)
{
    if (actionState == StateRest || !threat)
        return;
    // A potion, when one is used, heals potionPower of maximum HP in place of fleeing this step.
    if (stats.abilities.UsePotion()) {
        HitPair(this, this).HealAmount(static_cast<int>(Passive().potionPower * MaxHp()));
        FireBehaviour(TriggerPotion);
        return;
    }
    Vec3 away = position - threat->Position();
    const float d = away.Length();
    // Flight goes two sizes straight away, then an eighth of a turn either way, and last a sweep
    // back along the land; with the threat on the unit's own spot the offset stays zero and the
    // unit rests.
    if (d > 0.0f)
        away.SetLength(2.0f * size);
    const LandScape& land = battle.GetBattleLand();
    Vec3 flight = position + away;
    if (!land.IsPassable(flight, size, Battle::EdgeRadius)) {
        Vec3 turned = away;
        turned.RotateXY(-0.25f);
        flight = position + turned;
        if (!land.IsPassable(flight, size, Battle::EdgeRadius)) {
            turned = away;
            turned.RotateXY(0.25f);
            flight = position + turned;
            if (!land.IsPassable(flight, size, Battle::EdgeRadius))
                flight = land.SweepTo(position + away, position, size);
        }
    }
    const BattleConfig& config = BattleSettings();
    // The unit flees only while the threat is nearer than escape, its run is under runmax, the
    // point lies beyond 9 and MoveTo accepts it; any failure ends in a rest.
    if (d < config.escape && move.RunDistance() < config.runmax && position.DistanceSqXY(flight) > FleeTooNearSq &&
        move.MoveTo(flight.x, flight.y, false))
        return;
    StartRest();
}

void BattleUnit::KeepAway(BattleUnit* enemy)
{
    if (actionState == StateRest || !enemy)
        return;
    // At batkeep or farther the unit disengages; nearer, it heads for the point mirrored through
    // itself from the enemy, swept against the land.
    if (position.Distance(enemy->Position()) >= BattleSettings().batkeep) {
        Disengage();
        return;
    }
    const Vec3 beyond = position + (position - enemy->Position());
    const Vec3 point = battle.GetBattleLand().SweepTo(beyond, position, size);
    move.MoveTo(point.x, point.y, false);
}

void BattleUnit::PushApart()
{
    std::vector<RefPtr<BattleUnit>> near;
    // Each unit found within half this unit's size that overlaps it is set at exactly the sum of
    // their half sizes, along the line from this unit.
    battle.CollectUnitsInRange(near, position, size / 2.0f, sideIndex, false, true);
    for (const RefPtr<BattleUnit>& other : near) {
        if (other.Get() == this)
            continue;
        const float reach = (size + other->Size()) / 2.0f;
        if (position.DistanceXY(other->Position()) > reach)
            continue;
        Vec3 offset = other->Position() - position;
        offset.SetLength(reach);
        other->SetPosition(position + offset);
    }
}

// --- hits, death and specials ------------------------------------------------

bool BattleUnit::TakeDamage(float damage, float staggerMs, const Vec3& knock)
{
    if (Hp() <= 0.0f)
        return false;
    // Held through the hit: a trigger fired by it may clear the battle.
    const RefPtr<BattleUnit> keep(this);
    // NaN damage would make HP NaN, and such a unit could never fall.
    if (std::isnan(damage))
        damage = 0.0f;
    ClearPose();
    ++changeCount;
    hpBarTimer = HpBarTime;
    stats.now[StatHp] -= damage;
    PlaySlotSound(SlotDamage);
    // Under 1 HP, guts or a revive in TryDie may still keep the unit up.
    if (stats.now[StatHp] < 1.0f && TryDie())
        return true;
    if (actionState == StateStagger)
        ++comboCount;
    // No stagger during a special, without stagger time, in overdrive, or for a hit of no more
    // than unshake times maximum HP: unshake 0.1 on 500 HP shrugs off hits up to 50. The damage
    // stays either way.
    if (actionState == StateSpecial || staggerMs <= 0.0f || damage <= Passive().unshake * MaxHp() || IsOverdrive())
        return false;
    move.AddKnock(knock);
    // A stagger within a stagger keeps the state from before the first, so recovery returns to it.
    if (actionState != StateStagger)
        previousState = actionState;
    if (previousState == StateRest)
        gauge = 0.0f;
    actionState = StateStagger;
    stateTimer = 0;
    // A new hit makes the stagger its time plus a third of what is left, when that is longer: 500
    // ms on 300 left gives 600.
    const float longer = staggerMs + staggerTime / 3.0f;
    if (longer > staggerTime)
        staggerTime = longer;
    return false;
}

bool BattleUnit::TryDie()
{
    if (Hp() >= 1.0f)
        return false;
    const int32_t guts = Leads().gutsLife;
    // guts 30 keeps the unit at 1 HP on draws 0 to 29; otherwise a revive restores it, and without
    // one it self-destructs, which ends in Die.
    if (guts > 0 && Random() % 100 < guts) {
        stats.now[StatHp] = 1.0f;
        return false;
    }
    if (!stats.abilities.UseRevive()) {
        SelfDestruct();
        return true;
    }
    stats.now[StatHp] = 1.0f;
    HitPair(this, this).HealBoth(Leads().revivePower);
    if (actionState != StateSpecial)
        ToIdle();
    FireBehaviour(TriggerRevive);
    return false;
}

bool BattleUnit::Die()
{
    SetState(StateDown, true);
    PlaySlotSound(SlotDead);
    hpBarTimer = 0;
    // Both HP and MP drop to 0; the party hears of the defeat before the dead trigger fires.
    stats.now[StatHp] = 0.0f;
    stats.now[StatMp] = 0.0f;
    hasSpecial = false;
    if (paty)
        paty->OnMemberDefeated(this);
    FireBehaviour(TriggerDead);
    return true;
}

bool BattleUnit::SelfDestruct()
{
    const PassiveAbility& passive = Passive();
    battle.Effects().SpawnSelfBomb(*this, passive.selfbombPower, passive.selfbombRange);
    Die();
    return true;
}

bool BattleUnit::Heal(float hp, float mp)
{
    if (Hp() <= 0.0f)
        return true;
    AddHp(hp);
    AddMp(mp);
    return Hp() >= MaxHp() && Mp() >= MaxMp();
}

bool BattleUnit::UseSpecial(int32_t skillId)
{
    if (Hp() <= 0.0f || actionState == StateSpecial || IsSpecialUsed(skillId))
        return false;
    // The skill needs a level above 0 among the unit's attack skills and a weapon that starts it;
    // its id then joins usedSpecials, and the special hold makes the unit busy while any attack
    // hold is dropped.
    const int32_t level = stats.skills.Attacks().Find(skillId).level;
    if (level <= 0 || !weapons.StartSpecial(skillId, level))
        return false;
    move.ClearKnock();
    usedSpecials.insert(skillId);
    SetState(StateSpecial, true);
    hasSpecial = HasSpecial();
    specialHold.Attach(&busyCount);
    attackHold.Release();
    return true;
}

bool BattleUnit::FillGauge()
{
    gauge = GaugeFull;
    return true;
}

void BattleUnit::ResetCombo()
{
    // Side 0 reports no combos; other units give their count to the battle result before it
    // restarts.
    if (sideIndex != 0)
        battle.Control().Result().NoteCombo(comboCount);
    comboCount = 0;
}

CounterRef BattleUnit::HoldBusy()
{
    return CounterRef(&busyCount);
}

} // namespace vorn2
