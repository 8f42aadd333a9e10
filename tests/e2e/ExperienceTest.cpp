// Experience the player's saved parties earn against slimes lands in the
// roster when the game goes back to the world map.

#include "e2e/HarnessFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace vorn2 {
namespace {

using tests::ReadFile;

// The whole number after the first "key" that follows the marker in the
// text, from the position given; -1 when either is missing.
int NumberAfter(const std::string& json, size_t from, const std::string& marker, const std::string& key)
{
    // Returns the number after the first occurrence of the key at or past the marker. This may sit
    // in a later object if the marker's own object lacks the key.
    const size_t at = json.find(marker, from);
    if (at == std::string::npos)
        return -1;
    const size_t value = json.find("\"" + key + "\": ", at);
    if (value == std::string::npos)
        return -1;
    // The offset skips the key's two quotes, the colon and the space. For key "exp" and `"exp":
    // 12`, the pointer lands on 12 and atoi reads 12.
    return std::atoi(json.c_str() + value + key.size() + 4);
}

// Adds nothing to HarnessRun. It exists only to give this test its own fixture name.
class ExperienceRun : public tests::HarnessRun {};

TEST_F(ExperienceRun, ExperienceOfTheBattleLandsInTheRosterAfterModeWorld)
{
    // The player's saved party, named by user, faces three level-1 slimes 180 to its right.
    folder.Write("game/Event/Fight.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<List>
  <Mode mode="battle"/>
  <Land path="Land/Field.lnd"/>
  <Paty user="line" x="300" y="300" dir="0.5" brave="60" tactics="attack"/>
  <Paty army="enemy" x="480" y="300" dir="1.5" brave="40">
    <Member pason="slime" job="slime" lev="1"/>
    <Member pason="slime" job="slime" lev="1"/>
    <Member pason="slime" job="slime" lev="1"/>
  </Paty>
</List>
)");
    folder.Write("game/Event/ToWorld.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<List><Mode mode="world"/></List>
)");
    // The start dump is taken before the battle script runs, so the roster's experience and levels
    // before the fight can be compared with those after.
    const tests::RunResult run = Run({"--seed", "7", "--dump", Out("start.json"), "--run", "Event/Fight.xml",
                                      "--frames", "3000", "--dump", Out("battle.json"), "--run",
                                      "Event/ToWorld.xml", "--frames", "2", "--dump", Out("world.json")});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string start = ReadFile(Out("start.json"));
    const std::string battle = ReadFile(Out("battle.json"));
    const std::string world = ReadFile(Out("world.json"));
    const size_t units = battle.find("\"units\": [");
    ASSERT_NE(units, std::string::npos);
    // On the world map the dump's battle section is null.
    ASSERT_NE(world.find("\"battle\": null"), std::string::npos) << "back on the world map";

    int gainers = 0;
    for (const char* name : {"leon", "mira", "sera"}) {
        const std::string unit = "\"name\": \"" + std::string(name) + "\"";
        const std::string member = "\"pason\": \"" + std::string(name) + "\"";
        const int exp = NumberAfter(battle, units, unit, "exp");
        // No unit of that name in the battle's units list makes NumberAfter return -1.
        if (exp < 0)
            continue; // fell and left the field earlier
        const int level = NumberAfter(battle, units, unit, "level");
        // The world-map roster, matched on "pason", must carry the same experience and level the
        // battle unit ended with.
        EXPECT_EQ(NumberAfter(world, 0, member, "exp"), exp) << name;
        EXPECT_EQ(NumberAfter(world, 0, member, "level"), level) << name;
        const int startExp = NumberAfter(start, 0, member, "exp");
        const int startLevel = NumberAfter(start, 0, member, "level");
        // Gaining either a level or experience counts, since a level-up may leave exp below where
        // it started.
        if (level > startLevel || exp > startExp)
            ++gainers;
    }
    EXPECT_GT(gainers, 0) << "someone earned experience by hitting";
}

} // namespace
} // namespace vorn2
