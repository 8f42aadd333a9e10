// The battle unit as its behaviour program sees it: taking the program, the
// facts the elements read and the acts they start.

#include "battle/Battle.h"
#include "battle/BattleHost.h"
#include "battle/BattleSides.h"
#include "battle/BattleUnit.h"
#include "state/GameData.h"

namespace vorn2 {

void BattleUnit::TakeProgram()
{
    // Without a logic name, or when the battle's logic cache has no entry under it, the unit keeps
    // whatever program and programName it already had.
    const std::string name = stats.info.GetLogicName();
    if (name.empty())
        return;
    const Logic* cached = battle.Logics().Get(name);
    if (!cached)
        return;
    // The cached logic is handed to CopyProgram, and programName is set only after that, so the
    // name is always the one of a program taken from the cache.
    program.CopyProgram(*cached);
    programName = name;
}

std::string BattleUnit::ArmyName() const
{
    // A unit without a party gets an empty name.
    return paty ? paty->SideName() : std::string();
}

double BattleUnit::GameMilliseconds() const
{
    return battle.Host().Now();
}

bool BattleUnit::NearestEnemyDistanceSq(float& distanceSq)
{
    const BattleUnit* enemy = targets.NearestEnemy();
    // Squared distance, so no square root is taken. With no enemy it is 0, and only the return
    // value tells that case apart from an enemy standing on the unit.
    distanceSq = enemy ? position.DistanceSq(enemy->Position()) : 0.0f;
    return enemy != nullptr;
}

bool BattleUnit::CanReachNearestEnemy()
{
    const BattleUnit* enemy = targets.NearestEnemy();
    // The null test comes first, so CanReach is never called without an enemy.
    return enemy && weapons.CanReach(*enemy);
}

int32_t BattleUnit::SpecialSkillId() const
{
    return weapons.Special().skillId;
}

float BattleUnit::ActionGauge() const
{
    return gauge;
}

int32_t BattleUnit::AttackSkillLevel(int32_t skillId) const
{
    return stats.skills.Attacks().Find(skillId).level;
}

bool BattleUnit::StartSpecial(int32_t skillId, int32_t level)
{
    return weapons.StartSpecial(skillId, level);
}

bool BattleUnit::SelectExtra(int32_t itemId)
{
    return weapons.SelectExtra(itemId);
}

bool BattleUnit::RunEventChildren(const XmlNode& element)
{
    // True when the host reports at least one child run; a count of 0 gives false.
    return battle.Host().RunEventChildren(element) > 0;
}

Value BattleUnit::Variable(std::string_view name)
{
    return battle.Host().Game().GetVariable(name);
}

Value BattleUnit::MemberProperty(std::string_view name)
{
    // The property is read from the unit's record and resolved with the host's services.
    return Record().GetProperty(name, battle.Host().Services());
}

} // namespace vorn2
