// Behaviour programs in the sample game, driven through the harness.

#include "e2e/HarnessFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace vorn2 {
namespace {

using tests::ReadFile;
using tests::RunResult;

// Party 0 of the sample start holds leon and mira (a mage), party 1 sera (an archer).
const char* const FieldScript = R"(<?xml version="1.0" encoding="UTF-8"?>
<List>
  <Mode mode="battle"/>
  <Land path="Land/Field.lnd"/>
  <Paty no="0" x="200" y="180"/>
  <Paty no="1" x="300" y="180"/>
</List>
)";

class LogicTest : public tests::HarnessRun {
protected:
    void SetUp() override
    {
        HarnessRun::SetUp();
        folder.Write("game/Event/Field.xml", FieldScript);
    }

    // The text of the unit's "logic" object in the dump; empty when absent.
    static std::string LogicOf(const std::string& json, const std::string& name)
    {
        const size_t unit = json.find("\"name\": \"" + name + "\"", json.find("\"units\": ["));
        const size_t logic = json.find("\"logic\": ", unit);
        if (unit == std::string::npos || logic == std::string::npos)
            return "";
        return json.substr(logic, json.find('}', logic) - logic);
    }

    RunResult RunBattle(const std::string& dump, const char* frames)
    {
        return Run({"--frames", "30", "--run", "Event/Field.xml", "--frames", frames, "--dump", Out(dump)});
    }
};

TEST_F(LogicTest, TheSamplePersonsRunTheirPrograms)
{
    RunResult run = RunBattle("a.json", "5");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string dump = ReadFile(Out("a.json"));
    const std::string archer = LogicOf(dump, "sera");
    EXPECT_NE(archer.find("\"program\": \"archer\""), std::string::npos) << archer;
    EXPECT_NE(archer.find("\"version\": \"1.0.3\""), std::string::npos) << archer;
    EXPECT_NE(archer.find("\"once\": 1"), std::string::npos) << archer;
    EXPECT_NE(archer.find("\"job\": 1"), std::string::npos) << archer;
    EXPECT_NE(archer.find("\"dead\""), std::string::npos) << archer;
    EXPECT_NE(archer.find("\"engine\": false"), std::string::npos) << archer;
    const std::string mage = LogicOf(dump, "mira");
    EXPECT_NE(mage.find("\"program\": \"mage\""), std::string::npos) << mage;
    EXPECT_NE(mage.find("\"engine\": true"), std::string::npos) << mage;
    EXPECT_EQ(LogicOf(dump, "leon").rfind("\"logic\": null", 0), 0u);
}

// A script that never ends stops at the real limit, and the frames go on.
TEST_F(LogicTest, ARunawayScriptStopsAtTheLimitAndTheBattleGoesOn)
{
    folder.Write("game/Logic/archer.xml", R"(<Logic><Script lang="JScript">var spun = false;
function spin() { if (spun) return true; spun = true; while (true) {} }</Script>
<Job><Function name="spin"/></Job></Logic>)");
    const auto start = std::chrono::steady_clock::now();
    RunResult run = RunBattle("a.json", "10");
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_GE(took, std::chrono::milliseconds(2000));
    const std::string dump = ReadFile(Out("a.json"));
    const size_t time = dump.find("\"time\": ", dump.find("\"battle\": {"));
    EXPECT_EQ(dump.substr(time, 12), "\"time\": 200,");
}

// An event of a program that leaves the battle from inside a unit's step.
TEST_F(LogicTest, AProgramEventThatLeavesTheBattleEndsItCleanly)
{
    folder.Write("game/Logic/archer.xml", R"(<Logic><Job><Event><Mode mode="world"/></Event></Job></Logic>)");
    RunResult run = RunBattle("a.json", "3");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string dump = ReadFile(Out("a.json"));
    EXPECT_NE(dump.find("\"mode\": 0,"), std::string::npos);
    EXPECT_EQ(LogicOf(dump, "sera"), "");
}

// Units whose scripts fill their engines with 1 MiB buffers until an
// allocation fails, then with 4 KiB ones, three battles in a row: the units past the total of all
// engines get none, and a battle that ends gives the whole total back. (The
// battle's own tests also take 200 such units.) A fill takes a tenth of a
// second here, and may take more than a second in a slow build on a busy
// machine: the scripts get a time limit that no fill comes near, so that
// no step cuts a fill short, which would count against the program.
TEST_F(LogicTest, BattlesWhoseScriptsFillTheMemoryOfAllEnginesGiveItBack)
{
    constexpr int count = 30;
    folder.Write("game/Logic/archer.xml", R"(<Logic><Script lang="JScript">var hoard = [];
try { for (;;) hoard.push(new ArrayBuffer(1048576)); } catch (e) {}
try { for (;;) hoard.push(new ArrayBuffer(4096)); } catch (e) {}</Script></Logic>)");
    folder.Write("game/Event/World.xml", R"(<List><Mode mode="world"/></List>)");
    std::string members;
    for (int n = 0; n < count; ++n)
        members += R"(<Member pason="sera" job="archer" lev="1"/>)";
    folder.Write("game/Event/Hoard.xml", R"(<List><Mode mode="battle"/><Land path="Land/Field.lnd"/>)"
                                         R"(<Paty army="ntl" x="300" y="300">)" + members + "</Paty></List>");
    const auto dumpOf = [this](int round) { return Out("battle" + std::to_string(round) + ".json").string(); };
    std::vector<std::string> arguments = {"--script-ms", "60000", "--frames", "30"};
    for (int round = 0; round < 3; ++round) {
        arguments.insert(arguments.end(), {"--run", "Event/Hoard.xml", "--frames", "10", "--dump", dumpOf(round),
                                           "--run", "Event/World.xml", "--frames", "1"});
    }
    RunResult run = Run(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors.find("ran past the time limit"), std::string::npos) << run.errors;
    std::vector<int> engines;
    for (int round = 0; round < 3; ++round) {
        const std::string dump = ReadFile(dumpOf(round));
        EXPECT_EQ(tests::CountOf(dump, "\"program\": \"archer\""), count) << round;
        engines.push_back(tests::CountOf(dump, "\"engine\": true"));
    }
    // 384 MiB hold 24 engines that reach their own cap of 16 MiB.
    EXPECT_GE(engines[0], 24);
    EXPECT_LT(engines[0], count);
    EXPECT_EQ(engines[1], engines[0]);
    EXPECT_EQ(engines[2], engines[0]);
}

} // namespace
} // namespace vorn2
