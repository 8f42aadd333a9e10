/*
 * Sets up fighting tests on a table world whose skill file adds attack, passive and type l skills,
 * with the random seed fixed at 7 so outcomes repeat. FightHost answers most host calls with fixed
 * values or no-ops, but it records every sound and passes it to an optional hook. CountingEffects
 * counts erase, lightbit and self-bomb spawns and reports each as done. Place turns a Fighter into
 * a one-member party: it adds the party from XML, overwrites the leader's record with the
 * fighter's stats and skills, reloads the unit, then sets its hp, mp and position.
 */
#pragma once

// A small battle over a table world for the fighting tests: a host that
// records sounds, an effect face that counts its spawns, and one-member
// parties placed with chosen stats and skills.

#include "battle/Battle.h"
#include "battle/BattleHost.h"
#include "battle/BattleUnit.h"
#include "data/SkillTable.h"
#include "data/TableTestSupport.h"
#include "platform/Random.h"
#include "state/GameData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vorn2::test {

class FightHost : public BattleHost {
public:
    FightHost(TableWorld& world, SkillTable& skills) : world(world), skills(skills) {}

    // The clock stays at 0, so time never moves the battle on its own.
    double Now() override { return 0.0; }
    void UpdateTriggers() override {}
    GameData& Game() override { return *world.game; }
    StateServices& Services() override { return world.services; }
    const SkillTable& Skills() override { return skills; }
    bool FindCharaDef(const std::string&, RefPtr<CharaDef>&) override { return false; }
    bool HasBlockingWindow() override { return false; }
    void SendToPatyHp(int) override {}
    bool ShowUnitStatus(WindowUnit&) override { return false; }
    void PlaySound(std::string_view name) override
    {
        // The sound is recorded before the hook runs, so the hook already sees it in sounds.
        sounds.emplace_back(name);
        if (onSound)
            onSound(name);
    }

    TableWorld& world;
    SkillTable& skills;
    std::vector<std::string> sounds;
    std::function<void(std::string_view)> onSound;
};

// Counts what the hits ask of the effects.
class CountingEffects : public NullEffectSystem {
public:
    bool SpawnErase(BattleUnit&) override
    {
        ++erases;
        return true;
    }
    // The whole requested count is added to the total and returned as spawned.
    int SpawnLightbits(BattleUnit&, int count) override
    {
        lightbits += count;
        return count;
    }
    bool SpawnSelfBomb(BattleUnit&, float, float) override
    {
        ++selfBombs;
        return true;
    }

    int erases = 0;
    int lightbits = 0;
    int selfBombs = 0;
};

struct Fighter {
    // "ene" puts a fighter on side 1, the enemy side, unless a test changes it.
    const char* army = "ene";
    const char* pason = "rival";
    int level = 10;
    float hp = 100.0f;
    float mp = 50.0f;
    float atc = 50.0f;
    float def = 10.0f;
    float mag = 20.0f;
    Vec3 at{};
    // Name and level pairs, placed into skill slots in the order given.
    std::vector<std::pair<const char*, int>> skills{};
};

class FightFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteText(world.folder, "Data/Skill.xml", R"(<Skill><File path="Tex/Skill.png"/>
  <BasePlane name="p" w="32" h="32"/>
  <Skill name="slash" type="a"><Level lev="1" pow="1"/></Skill>
  <Skill name="avoid" type="p"><Level lev="1" pow="100"/></Skill>
  <Skill name="counter" type="p"><Level lev="1" pow="100"/></Skill>
  <Skill name="antimagic" type="p"><Level lev="1" pow="100"/></Skill>
  <Skill name="curse" type="p"><Level lev="1" pow="0.5"/></Skill>
  <Skill name="m_eater" type="p"><Level lev="1" pow="0.5"/></Skill>
  <Skill name="hardhit" type="p"><Level lev="1" pow="1"/></Skill>
  <Skill name="overdrive" type="p"><Level lev="1" pow="0.5" range="0.5"/></Skill>
  <Skill name="guts_life" type="l"><Level lev="1" pow="100"/></Skill>
  <Skill name="gurd_form" type="l"><Level lev="1" pow="1"/></Skill>
  <Skill name="grow" type="l"><Level lev="1" pow="1"/></Skill>
  <Skill name="revive" type="l"><Level lev="1" pow="0.5" count="1"/></Skill>
</Skill>)");
        ASSERT_EQ(skills.Load(world.pictures), S_OK);
        FieldUnit::ResetIdCounterForTests();
        BattlePaty::ResetIdCounterForTests();
        // The counting effects are installed before any party is placed.
        battle.SetEffects(&effects);
        SeedRandom(7);
    }

    // A party of one member with the fighter's level, stats and skills.
    BattleUnit* Place(const Fighter& f)
    {
        const std::string xml = std::string("<Paty army=\"") + f.army + "\"><Member pason=\"" + f.pason +
                                "\" job=\"default\" lev=\"" + std::to_string(f.level) + "\"/></Paty>";
        // The XML names the fighter's army, pason and level, with job "default".
        RefPtr<BattlePaty> paty = battle.AddPaty(Element(xml));
        EXPECT_TRUE(paty);
        // A failed add is already reported by the EXPECT above, and nullptr lets the caller stop.
        if (!paty)
            return nullptr;
        BattleUnit* unit = paty->Leader();
        MemberRecord& record = unit->EditRecord();
        record.hp = f.hp;
        record.mp = f.mp;
        record.atc = f.atc;
        record.def = f.def;
        record.mag = f.mag;
        // The slots are cleared so unused ones stay empty and copied names keep a zero last byte.
        std::fill(std::begin(record.skills), std::end(record.skills), SkillSlot());
        int slot = 0;
        for (const auto& [name, level] : f.skills) {
            std::strncpy(record.skills[slot].name, name, FixedNameSize - 1);
            record.skills[slot++].level = static_cast<uint8_t>(level);
        }
        // Reload runs after every record edit, so the unit's stats come from the edited record
        // before hp, mp and position are set.
        unit->Reload();
        unit->AddHp(f.hp);
        unit->AddMp(f.mp);
        unit->SetPosition(f.at);
        return unit;
    }

    TableWorld world;
    SkillTable skills;
    FightHost host{world, skills};
    CountingEffects effects;
    // Declared after the host and the effects, so both exist when the battle is built and outlive
    // it.
    Battle battle{host};
};

} // namespace vorn2::test
