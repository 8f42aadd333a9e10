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
    const std::string name = stats.info.GetLogicName();
    if (name.empty())
        return;
    const Logic* cached = battle.Logics().Get(name);
    if (!cached)
        return;
    program.CopyProgram(*cached);
    programName = name;
}

bool BattleUnit::FireTrigger(int slot)
{
    return program.Fire(slot, *this);
}

std::string BattleUnit::ArmyName() const
{
    return paty ? paty->SideName() : std::string();
}

double BattleUnit::GameMilliseconds() const
{
    return battle.Host().Now();
}

bool BattleUnit::NearestEnemyDistanceSq(float& distanceSq)
{
    const BattleUnit* enemy = battle.NearestEnemyAt(position, sideIndex);
    distanceSq = enemy ? position.DistanceSq(enemy->Position()) : 0.0f;
    return enemy != nullptr;
}

bool BattleUnit::RunEventChildren(const XmlNode& element)
{
    return battle.Host().RunEventChildren(element) > 0;
}

Value BattleUnit::Variable(std::string_view name)
{
    return battle.Host().Game().GetVariable(name);
}

Value BattleUnit::MemberProperty(std::string_view name)
{
    return Record().GetProperty(name, battle.Host().Services());
}

// The fighting parts of the unit answer these once they are built: until
// then a unit has no gauge, special, weapon or built-in fight to start.
int32_t BattleUnit::SpecialSkillId() const
{
    return 0;
}

float BattleUnit::ActionGauge() const
{
    return 0.0f;
}

bool BattleUnit::IsBusy() const
{
    return false;
}

bool BattleUnit::CanReachNearestEnemy()
{
    return false;
}

void BattleUnit::ToIdle() {}

void BattleUnit::StartAttack() {}

int32_t BattleUnit::AttackSkillLevel(int32_t skillId) const
{
    return stats.skills.Attacks().Find(skillId).level;
}

bool BattleUnit::StartSpecial(int32_t, int32_t)
{
    return false;
}

void BattleUnit::StartRest() {}

void BattleUnit::SelfDestruct() {}

bool BattleUnit::SelectExtra(int32_t)
{
    return false;
}

void BattleUnit::DefaultBehaviour() {}

} // namespace vorn2
