// The attack kinds and the table of their words.

#include "effects/AttackKinds.h"

#include "base/StringHelpers.h"
#include "base/Value.h"
#include "effects/Blasts.h"

#include <algorithm>
#include <array>

namespace vorn2 {
namespace {

// A follow-up whose definition has no range reads 8: it takes the level's.
constexpr float UnsetFollowUpRange = 8.0f;
// The shortest repeat of rndhit, and its interval before Setup.
constexpr double MinRndHitInterval = 20.0;
// Replaced in Setup by the definition's shake, which is raised to at least 20.
constexpr double RndHitIntervalBeforeSetup = 100.0;
// A field's interval of 10 ms or less is taken as the default.
constexpr int32_t MinFieldInterval = 10;
// A liner without a hit radius of its own cuts a quarter of its travel wide.
constexpr float LinerRadiusOfTravel = 0.25f;

// A piece of bit lives the seconds of "time"/ms, rounded.
constexpr int32_t HalfSecondMs = 500;
constexpr int32_t SecondMs = 1000;

// The token as a number when it is there and not empty.
void ReadAngleToken(const StringList& tokens, size_t index, float& angle)
{
    // A missing or empty token leaves angle as it was, so the attack's default stays.
    if (index < tokens.Count() && !tokens.At(index).empty())
        TextToFloat(tokens.At(index), angle);
}

template <typename Attack>
RefPtr<Effect> MakeAttackOf(EffectManager& manager, AttackDef& def)
{
    // Setup's result is not checked: the object is returned even when its setup failed.
    const RefPtr<Attack> attack(new Attack(manager));
    attack->Setup(&def);
    return attack;
}

// CreateAttackKind scans this order and takes the first exact match.
constexpr std::array KindWords{
    AttackKindWord{"simple", MakeAttackOf<SimpleAttack>},
    AttackKindWord{"arrow", MakeAttackOf<ArrowAttack>},
    AttackKindWord{"burst", MakeAttackOf<BurstAttack>},
    AttackKindWord{"chain", MakeAttackOf<ChainAttack>},
    AttackKindWord{"homing", MakeAttackOf<HomingAttack>},
    AttackKindWord{"spread", MakeAttackOf<SpreadAttack>},
    AttackKindWord{"field", MakeAttackOf<FieldAttack>},
    AttackKindWord{"mow", MakeAttackOf<MowAttack>},
    AttackKindWord{"liner", MakeAttackOf<LinerAttack>},
    AttackKindWord{"circle", MakeAttackOf<CircleAttack>},
    AttackKindWord{"rndhit", MakeAttackOf<RndHitAttack>},
    AttackKindWord{"allhit", MakeAttackOf<AllHitAttack>},
    AttackKindWord{"around", MakeAttackOf<AroundAttack>},
    AttackKindWord{"bit", MakeAttackOf<BitAttack>},
    AttackKindWord{"memhit", MakeAttackOf<MemHitAttack>},
};

} // namespace

std::span<const AttackKindWord> AttackKindWords() { return KindWords; }

void AttackObject::TakeHitValues(const AttackDef& def)
{
    mag = def.mag;
    failHit = def.failHit;
    // The follow-up name and range come from the next definition. Without one, both keep their
    // values.
    if (const AttackDef* next = def.Next()) {
        followUpName = next->name;
        followUpRange = next->hitRange;
    }
}

SkillLevel AttackObject::FollowUpLevel() const
{
    SkillLevel level = levelParam;
    // The follow-up's range wins only when it is above 8 or the level has no positive range. For
    // example, follow-up 8 with level 30 keeps 30; follow-up 40 gives 40.
    if (followUpRange > UnsetFollowUpRange || !(levelParam.range > 0.0f))
        level.range = followUpRange;
    return level;
}

RefPtr<Effect> AttackObject::MakeFollowUp(EffectManager& manager, const EffectFactory& creator) const
{
    // The depth limit stops attacks from spawning follow-ups without end; at MaxFollowUpDepth
    // nothing is made.
    if (followUpDepth >= MaxFollowUpDepth)
        return nullptr;
    RefPtr<Effect> effect = creator.Create(manager);
    // Only attack objects carry the depth; other effects are returned as made.
    if (auto* attack = dynamic_cast<AttackObject*>(effect.Get()))
        attack->followUpDepth = followUpDepth + 1;
    return effect;
}

Vec3 AttackObject::MiddleOf(const BattleUnit& unit)
{
    Vec3 middle = unit.Position();
    middle.z += unit.Height() * 0.5f;
    return middle;
}

bool AttackObject::LaunchFollowUp(EffectManager& manager, const RefPtr<Effect>& effect, const SkillLevel& level,
                                  BattleUnit* owner, const Vec3& from, const Vec3& to)
{
    if (!effect)
        return false;
    // The level is set before Launch because a launch can read it; LinerAttack's launch uses the
    // travel that SetParam sets. The effect joins the manager only after a successful launch.
    effect->SetParam(level);
    if (!effect->Launch(owner, from, to))
        return false;
    manager.Add(effect);
    return true;
}

bool BurstAttack::Setup(AttackDef* def)
{
    if (!SetupAsShot(def))
        return false;
    // A burst spreads over the definition's range.
    spread = def->hitRange;
    return true;
}

bool HomingAttack::Setup(AttackDef* def)
{
    if (!SetupAsShot(def))
        return false;
    SetSpeed(def->speed);
    return true;
}

bool SpreadAttack::Setup(AttackDef* def)
{
    if (!def)
        return false;
    TakeBlastValues(*def);
    return true;
}

void SpreadAttack::OnEnd()
{
    if (!owner)
        return;
    std::vector<BattleUnit*> units;
    CollectInRange(units, radius);
    for (BattleUnit* unit : units)
        if (MarkHit(unit))
            HitOrFollow(*unit, KnockVector(pos, *unit));
}

bool FieldAttack::Setup(AttackDef* def)
{
    if (!def)
        return false;
    TakeBlastValues(*def);
    int32_t milliseconds = 0;
    TextToInt32(def->exText, milliseconds);
    // exText gives the interval in ms: "250" gives 250, while "5", or text that does not parse,
    // gives DefaultInterval.
    interval = milliseconds > MinFieldInterval ? milliseconds : DefaultInterval;
    return true;
}

void FieldAttack::OnEnd()
{
    if (!owner)
        return;
    // No hit set: every interval strikes the units inside again.
    std::vector<BattleUnit*> units;
    CollectInRange(units, radius);
    for (BattleUnit* unit : units)
        HitOrFollow(*unit, KnockVector(pos, *unit));
}

bool MowAttack::Setup(AttackDef* def)
{
    if (!def)
        return false;
    TakeSweepValues(*def);
    StringList tokens;
    tokens.Split(def->exText.c_str());
    ReadAngleToken(tokens, 0, sweepOffset);
    ReadAngleToken(tokens, 1, sweepEnd);
    return true;
}

void MowAttack::OnEnd()
{
    if (!owner)
        return;
    std::vector<BattleUnit*> units;
    CollectInRange(units, maxRadius);
    // A unit is struck when the angle from pos to it lies in the swept arc and MarkHit says it is
    // new.
    const AngleArc window(sweepStart, sweepStart + swept);
    for (BattleUnit* unit : units)
        if (window.Contains(pos.AngleTo(unit->Position())) && MarkHit(unit))
            HitOrFollow(*unit, KnockVector(pos, *unit));
}

bool LinerAttack::SetParam(const SkillLevel& level)
{
    levelParam = level;
    Effect::SetParam(level);
    travel = level.range;
    // A radius of 1 or less becomes a quarter of the travel: a range of 200 gives 50.
    if (hitRadius <= 1.0f)
        hitRadius = level.range * LinerRadiusOfTravel;
    return true;
}

bool LinerAttack::Launch(BattleUnit* unit, const Vec3& from, const Vec3& to)
{
    if (!unit)
        return false;
    TakeOwner(unit);
    pos = from;
    target = to;
    Vec3 direction = to - from;
    direction.Normalize();
    velocity = direction * speed;
    // life is the number of steps needed to cover the travel at this speed.
    life = StepsToCover(travel, speed);
    matrixValid = false;
    // The owner turns to face along the line.
    unit->SetFacing(from.AngleTo(to));
    PlaySoundAt(soundId, pos);
    return true;
}

PartyAttack::PartyAttack(EffectManager& manager, bool memberOwns) : AttackKindBase(manager), memberOwns(memberOwns)
{
}

bool PartyAttack::Setup(AttackDef* def)
{
    if (!def)
        return false;
    TakeHitValues(*def);
    // Else the chain's own 200 ms.
    if (def->shake > 0.0f)
        interval = elapsed = def->shake;
    return true;
}

void PartyAttack::TakeTurn(BattleUnit& member)
{
    BattleUnit* enemy = Field().NearestEnemyOf(member);
    if (enemy)
        SpawnFollowUpOf(memberOwns ? &member : owner.Get(), member.Position(), enemy->Position());
}

RndHitAttack::RndHitAttack(EffectManager& manager) : AttackKindBase(manager) { interval = RndHitIntervalBeforeSetup; }

bool RndHitAttack::Setup(AttackDef* def)
{
    if (!def || !def->Next())
        return false;
    TakeHitValues(*def);
    followUpCreator = dynamic_cast<const EffectFactory*>(manager.FindCreator(followUpName));
    // The interval is at least 20: a shake of 0 gives 20, while elapsed starts at the raw shake.
    interval = std::max(static_cast<double>(def->shake), MinRndHitInterval);
    elapsed = def->shake;
    pieceCount = def->pieceCount;
    return true;
}

bool RndHitAttack::SetParam(const SkillLevel& level)
{
    AttackKindBase::SetParam(level);
    // A positive count from the definition overrides the remaining repeats the base set.
    if (pieceCount > 0)
        remaining = pieceCount;
    return true;
}

bool RndHitAttack::Step()
{
    if (!followUpCreator)
        return false;
    const RefPtr<Effect> followUp = MakeFollowUp(manager, *followUpCreator);
    // When the depth limit yields no follow-up, the step falls back to RepeatEffect's own.
    if (!followUp)
        return RepeatEffect::Step();
    followUp->SetParam(levelParam);
    return FireAtRandomEnemy(followUp, levelParam.range);
}

bool CircleAttack::Setup(AttackDef* definition)
{
    def = definition;
    return definition != nullptr;
}

RefPtr<BlazeShotEffect> CircleAttack::MakePiece()
{
    if (!def)
        return nullptr;
    const RefPtr<CircleAttackShot> piece(new CircleAttackShot(manager));
    piece->SetNames(def->name, "");
    piece->Setup(def.Get());
    // The piece inherits the follow-up depth, so its own follow-ups stay under the limit.
    PassDepthTo(*piece);
    return piece;
}

bool BitAttackShot::Setup(AttackDef* def)
{
    if (!SetupAsShot(def))
        return false;
    StringList tokens;
    tokens.Split(def->exText.c_str());
    // The default lifetime is the level's count. With "time 2400", (2400 + 500) / 1000 = 2
    // seconds; 2500 gives 3. The 64-bit sum cannot overflow.
    seconds = levelParam.count;
    if (tokens.At(0) == "time") {
        int32_t milliseconds = 0;
        TextToInt32(tokens.At(1), milliseconds);
        seconds = static_cast<int32_t>((int64_t{milliseconds} + HalfSecondMs) / SecondMs);
    }
    return true;
}

bool BitAttack::Setup(AttackDef* definition)
{
    def = definition;
    return definition != nullptr;
}

bool BitAttack::SetParam(const SkillLevel& level)
{
    AttackKindBase::SetParam(level);
    // The level's count is the default, "count N" in exText overrides it, and anything below 1
    // becomes DefaultPieces.
    bitsLeft = level.count;
    if (def) {
        StringList tokens;
        tokens.Split(def->exText.c_str());
        if (tokens.At(0) == "count")
            TextToInt32(tokens.At(1), bitsLeft);
    }
    if (bitsLeft < 1)
        bitsLeft = DefaultPieces;
    // The bits are spread over one second: 4 bits give 1000 / 4 = 250 ms apart.
    interval = elapsed = static_cast<double>(SecondMs) / bitsLeft;
    return true;
}

bool BitAttack::Step()
{
    const RefPtr<BitAttackShot> piece(new BitAttackShot(manager));
    if (def)
        piece->SetNames(def->name, "");
    // SetParam comes before Setup, because Setup reads levelParam for the piece's default seconds.
    piece->SetParam(levelParam);
    piece->Setup(def.Get());
    PassDepthTo(*piece);
    // A piece that cannot start ends the repetition without being added.
    if (!piece->StartAt(owner.Get()))
        return false;
    manager.Add(piece);
    --bitsLeft;
    // The repetition continues while bits remain.
    return bitsLeft > 0;
}

AllHitAttack::AllHitAttack(EffectManager& manager) : AttackKindBase(manager) { followsOwner = false; }

bool AllHitAttack::Setup(AttackDef* def)
{
    if (!def || !def->Next())
        return false;
    TakeHitValues(*def);
    followUpCreator = dynamic_cast<const EffectFactory*>(manager.FindCreator(followUpName));
    StringList tokens;
    tokens.Split(def->exText.c_str());
    ReadAngleToken(tokens, 0, sweepOffset);
    ReadAngleToken(tokens, 1, sweepEnd);
    return true;
}

bool AllHitAttack::SpawnBlow(BattleUnit& enemy)
{
    if (!followUpCreator)
        return false;
    // Each blow flies from the attack's current position to the enemy's middle, with the attack's
    // level.
    return LaunchFollowUp(manager, MakeFollowUp(manager, *followUpCreator), levelParam, owner.Get(), pos,
                          MiddleOf(enemy));
}

bool AroundAttack::Setup(AttackDef* def)
{
    if (!def || !def->Next())
        return false;
    TakeHitValues(*def);
    followUpCreator = dynamic_cast<const EffectFactory*>(manager.FindCreator(followUpName));
    // The ring spacing is taken from the definition's range.
    ringSpacing = def->hitRange;
    return true;
}

bool AroundAttack::Tick()
{
    // Without a follow-up creator, Tick returns false and the effect ends.
    if (!followUpCreator)
        return false;
    return ARainEffect::Tick();
}

RefPtr<Effect> AroundAttack::MakePiece()
{
    if (!followUpCreator)
        return nullptr;
    return MakeFollowUp(manager, *followUpCreator);
}

} // namespace vorn2
