#pragma once

// The fighting battles of the end-to-end tests: a copy of the sample game
// with melee weapons only, parties written into an event file, and readers
// for the battle section of the dump.

#include "e2e/HarnessFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace vorn2::tests {

// The objects of the first list of that key at or after from, as texts.
inline std::vector<std::string> ListObjects(const std::string& json, size_t from, const std::string& key)
{
    std::vector<std::string> objects;
    if (from == std::string::npos)
        return objects;
    size_t at = json.find("\"" + key + "\": [", from);
    if (at == std::string::npos)
        return objects;
    at = json.find('[', at) + 1;
    int depth = 0;
    size_t start = at;
    for (size_t i = at; i < json.size(); ++i) {
        const char c = json[i];
        if (c == '{' || c == '[') {
            if (depth++ == 0)
                start = i;
        } else if (c == '}' || c == ']') {
            if (depth == 0)
                break;
            if (--depth == 0)
                objects.push_back(json.substr(start, i - start + 1));
        }
    }
    return objects;
}

// The objects of the battle section's list of that key, as texts.
inline std::vector<std::string> BattleObjects(const std::string& json, const std::string& key)
{
    return ListObjects(json, json.find("\"battle\": {"), key);
}

inline std::string Value(const std::string& object, const std::string& key)
{
    return ValueAfter(object, 0, key);
}

inline float Number(const std::string& object, const std::string& key)
{
    return std::strtof(Value(object, key).c_str(), nullptr);
}

// The units of that person name, in list order.
inline std::vector<std::string> UnitsNamed(const std::string& json, const std::string& name)
{
    std::vector<std::string> found;
    for (const std::string& unit : BattleObjects(json, "units")) {
        if (Value(unit, "name") == "\"" + name + "\"")
            found.push_back(unit);
    }
    return found;
}

// The side of that name in a dump.
inline std::string SideOf(const std::string& json, const std::string& name)
{
    for (const std::string& side : BattleObjects(json, "sides")) {
        if (Value(side, "name") == "\"" + name + "\"")
            return side;
    }
    return "";
}

// The numbers of the array of that key in the object, nested arrays flattened.
inline std::vector<float> Numbers(const std::string& object, const std::string& key)
{
    std::vector<float> numbers;
    const size_t at = object.find("\"" + key + "\": [");
    if (at == std::string::npos)
        return numbers;
    int depth = 0;
    for (size_t i = object.find('[', at); i < object.size(); ++i) {
        const char c = object[i];
        if (c == '[') {
            ++depth;
        } else if (c == ']') {
            if (--depth == 0)
                break;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            char* next = nullptr;
            numbers.push_back(std::strtof(object.c_str() + i, &next));
            i = static_cast<size_t>(next - object.c_str()) - 1;
        }
    }
    return numbers;
}

inline std::string Mouse(int frame, int type, int x, int y)
{
    return std::to_string(frame) + " mouse " + std::to_string(type) + " " + std::to_string(x) + " " +
           std::to_string(y) + "\n";
}

inline constexpr int LeftDown = 1;
inline constexpr int LeftDblClk = 6;
inline constexpr int RightDblClk = 7;

// A sword with power, a robe that strikes as a weapon, and
// jobs that fight with them; a special attack whose effect nobody made.
inline const char* const Items = R"(  <Item id="60" type="sword" str="blade"><Data pow="3" len="24"/></Item>
  <Item id="62" type="robe" str="claw"><Data pow="2" len="16" ex="sw/attack"/></Item>
)";

inline const char* const Jobs = R"(  <Job name="brawler">
    <Battle tex="hero" mov="walk"/>
    <Ex type="sword" defwep="60"/>
    <Skill name="dryrun" lev="1"/>
  </Job>
  <Job name="drinker">
    <Battle tex="hero" mov="walk"/>
    <Ex type="sword" defwep="60"/>
    <Skill name="potion" lev="1"/>
  </Job>
  <Job name="smasher">
    <Battle tex="hero" mov="walk"/>
    <Ex type="sword" defwep="60"/>
    <Skill name="hardhit" lev="1"/>
  </Job>
  <Job name="splasher">
    <Battle tex="hero" mov="walk"/>
    <Ex type="staff" defwep="32"/>
  </Job>
  <Job name="blob">
    <Battle tex="slime" mov="walk"/>
    <Ex type="robe" defwep="62"/>
  </Job>
)";

inline const char* const Skills = R"(  <Skill name="dryrun" type="a" effect="nothing_made" act="attack">
    <Level lev="1" pow="1" range="40" count="1"/>
  </Skill>
  <Skill name="potion" type="p"><Level lev="1" pow="0.5" count="2"/></Skill>
  <Skill name="hardhit" type="p"><Level lev="1" pow="3"/></Skill>
)";

inline void InsertBefore(std::string& text, const std::string& closing, const std::string& added)
{
    text.insert(text.rfind(closing), added);
}

class FightTest : public HarnessRun {
protected:
    void SetUp() override
    {
        HarnessRun::SetUp();
        std::string items = ReadFile(game / "Data/Item.xml");
        InsertBefore(items, "</Item>", Items);
        folder.Write("game/Data/Item.xml", items);
        std::string jobs = ReadFile(game / "Data/Job.xml");
        InsertBefore(jobs, "</Job>", Jobs);
        folder.Write("game/Data/Job.xml", jobs);
        std::string skills = ReadFile(game / "Data/Skill.xml");
        InsertBefore(skills, "</Skill>", Skills);
        folder.Write("game/Data/Skill.xml", skills);
    }

    // The battle on the field land with the parties given.
    void WriteBattle(const std::string& parties, const std::string& name = "Event/Fight.xml")
    {
        folder.Write("game/" + name, R"(<?xml version="1.0" encoding="UTF-8"?>
<List>
  <Mode mode="battle"/>
  <Land path="Land/Field.lnd"/>
)" + parties + "</List>\n");
    }

    // Runs the battle script, then the steps, dumping into name.
    std::string RunBattle(const std::vector<std::string>& steps, int seed = 7)
    {
        std::vector<std::string> arguments = {"--seed", std::to_string(seed), "--frames", "30", "--run",
                                              "Event/Fight.xml"};
        arguments.insert(arguments.end(), steps.begin(), steps.end());
        RunResult run = Run(arguments);
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        return run.errors;
    }

    std::string Dump(const std::string& name) { return ReadFile(Out(name)); }
};

inline std::string Party(const std::string& army, float x, float y, float dir, const std::string& member, int count,
                  const std::string& extra = "")
{
    std::string text = "  <Paty army=\"" + army + "\" x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
                       "\" dir=\"" + std::to_string(dir) + "\" brave=\"50\"" + extra + ">\n";
    for (int i = 0; i < count; ++i)
        text += "    " + member + "\n";
    return text + "  </Paty>\n";
}

inline const char* const Fighter = R"(<Member pason="garde" job="brawler" lev="3"/>)";
inline const char* const Slime = R"(<Member pason="slime" job="blob" lev="1"/>)";

} // namespace vorn2::tests
