// The sample game's attacks through the harness: every built-in effect name
// and every attack defined in System/AttackObj.xml registered, and a battle
// in which the sample mages fight with the defined attacks.

#include "e2e/FightHarness.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace vorn2 {
namespace {

using namespace tests;

// The built-in effect names in registration order.
const char* const BuiltInNames[] = {
    "k",         "a",         "ray",      "f",        "w",         "i",         "b",         "t",
    "s",         "d",         "hop",      "blow",     "rnd",       "dshot",     "blinkbit",  "wind",
    "burst",     "bwave",     "punish",   "fenix",    "ball",      "comet",     "feather",   "roket",
    "magswd",    "w_thrust",  "b_edge",   "halfmoon", "a_rain",    "b_flare",   "wnoise",    "splash",
    "shockwave", "lightning", "sickle",   "dslash",   "c_burst",   "c_flare",   "d_rain",    "wblow",
    "crimson",   "healmist",  "soulburst", "noah",    "hellfire",  "fcircle",   "dblaze",    "waterbit",
    "beastshot", "hispirit",  "iwasi",    "slb",      "sdance",    "meteor",    "rndball",   "dblow",
    "adust",     "flamebird", "runcher",  "mdown",    "blink",     "genocide",  "h_recover", "m_recover",
    "f_recover",
};

// One expected definition: its name, its kind word and the name of its follow-up. The registry
// test compares these against the dump's "defined" objects, where a missing follow-up reads as the
// bare word null.
struct Defined {
    const char* name;
    const char* kind;
    const char* followUp; // null without one
};

// The sample's attack definitions: the fifteen top-level ones, one of each
// kind, then the follow-ups nested in them.
const Defined DefinedAttacks[] = {
    {"flamebolt", "simple", "flamespread"},
    {"longshot", "arrow", nullptr},
    {"blastbomb", "burst", nullptr},
    {"rallystrike", "chain", "rallybolt"},
    {"seeker", "homing", nullptr},
    {"quake", "spread", nullptr},
    {"firefield", "field", nullptr},
    {"whirlblade", "mow", nullptr},
    {"piercer", "liner", nullptr},
    {"flamering", "circle", nullptr},
    {"starshower", "rndhit", "starshard"},
    {"tempest", "allhit", "tempestblade"},
    {"starfall", "around", "starfallbolt"},
    {"guardbits", "bit", nullptr},
    {"pactburst", "memhit", "pactblast"},
    {"flamespread", "spread", nullptr},
    {"rallybolt", "simple", nullptr},
    {"starshard", "simple", nullptr},
    {"tempestblade", "simple", nullptr},
    {"starfallbolt", "simple", nullptr},
    {"pactblast", "spread", nullptr},
};
// The first fifteen entries of DefinedAttacks are the top-level definitions. Only those feed the
// one-of-each-kind check, because the follow-ups after them repeat kinds such as "simple" and
// "spread".
constexpr size_t TopLevelDefinitions = 15;

// The texts of a JSON array of strings.
std::vector<std::string> Strings(const std::string& json, size_t from, const std::string& key)
{
    // Each pair of quotes between the opening bracket and the first ']' after the key gives one
    // text. So `"names": ["k", "a"]` yields k and a, and an empty `[]` yields nothing.
    std::vector<std::string> texts;
    size_t at = json.find("\"" + key + "\": [", from);
    if (at == std::string::npos)
        return texts;
    // The first ']' after the key ends the array, so the texts are taken to hold no bracket or
    // quote of their own.
    const size_t end = json.find(']', at);
    at = json.find('[', at) + 1;
    // Once the next quote lies past the closing bracket, or no quote is left and find returns
    // npos, the comparison with end fails and the loop stops.
    while ((at = json.find('"', at)) < end) {
        const size_t close = json.find('"', at + 1);
        texts.push_back(json.substr(at + 1, close - at - 1));
        at = close + 1;
    }
    return texts;
}

// A fixture over HarnessRun whose tests write event scripts into the copied game folder and read
// back the JSON dumps the harness writes.
class DefinedAttacksTest : public HarnessRun {
protected:
    void WriteEvent(const std::string& name, const std::string& body)
    {
        // Wraps the body in the XML declaration and a <List> root, and stores it under game/Event
        // so that scripts can run it as Event/<name>.
        folder.Write("game/Event/" + name, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<List>\n" + body + "</List>\n");
    }

    // Every run starts with the seed, then 30 frames, then Event/Fight.xml, and only then the
    // given steps. Each test must therefore write Fight.xml before calling this. A nonzero exit
    // fails the test without stopping it.
    std::string RunDumps(const std::vector<std::string>& steps, int seed)
    {
        std::vector<std::string> arguments = {"--seed", std::to_string(seed), "--frames", "30", "--run",
                                              "Event/Fight.xml"};
        arguments.insert(arguments.end(), steps.begin(), steps.end());
        const RunResult run = Run(arguments);
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        return run.errors;
    }

    std::string Dump(const std::string& name) { return ReadFile(Out(name)); }
};

TEST_F(DefinedAttacksTest, TheRegistryHoldsEveryBuiltInNameAndEveryDefinedAttack)
{
    // A battle with no parties at all: only the registry is of interest here.
    WriteEvent("Fight.xml", "  <Mode mode=\"battle\"/>\n  <Land path=\"Land/Field.lnd\"/>\n");
    RunDumps({"--frames", "1", "--dump", Out("registry.json")}, 1);
    const std::string dump = Dump("registry.json");
    // The names array is looked up from this point on, so a "names" key earlier in the dump is not
    // read.
    const size_t registry = dump.find("\"registry\": {");
    ASSERT_NE(registry, std::string::npos);

    std::set<std::string> expected(std::begin(BuiltInNames), std::end(BuiltInNames));
    // Checks that the 65 built-in names are distinct, since a repeated one would shrink the set
    // below 65.
    ASSERT_EQ(expected.size(), 65u);
    for (const Defined& attack : DefinedAttacks)
        EXPECT_TRUE(expected.insert(attack.name).second) << attack.name << " takes no built-in name";
    const std::vector<std::string> names = Strings(dump, registry, "names");
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expected);
    // Equal sets with more entries in the list would mean the dump names something twice, so the
    // size is checked as well.
    EXPECT_EQ(names.size(), expected.size());

    // The definitions with their kind words and follow-ups, one top-level
    // definition of each kind.
    std::map<std::string, std::string> defined;
    for (const std::string& object : BattleObjects(dump, "defined"))
        defined[Value(object, "name")] = Value(object, "kind") + " " + Value(object, "follow_up");
    // Names that repeat collapse into one map key, so this count also catches definitions the
    // table does not list.
    EXPECT_EQ(defined.size(), std::size(DefinedAttacks));
    std::set<std::string> kinds;
    for (size_t i = 0; i < std::size(DefinedAttacks); ++i) {
        const Defined& attack = DefinedAttacks[i];
        const std::string next = attack.followUp ? "\"" + std::string(attack.followUp) + "\"" : "null";
        EXPECT_EQ(defined["\"" + std::string(attack.name) + "\""], "\"" + std::string(attack.kind) + "\" " + next)
            << attack.name;
        if (i < TopLevelDefinitions)
            kinds.insert(attack.kind);
    }
    // Fifteen top-level definitions and fifteen distinct kinds means each kind appears exactly
    // once among them.
    EXPECT_EQ(kinds, (std::set<std::string>{"simple", "arrow", "burst", "chain", "homing", "spread", "field", "mow",
                                            "liner", "circle", "rndhit", "allhit", "around", "bit", "memhit"}));
}

// Four mages of the sample, whose staffs fire a defined shot that spreads
// into a blast, cast defined specials on orders against twelve slimes.
TEST_F(DefinedAttacksTest, MagesFightWithDefinedAttacksToTheEndTheSameWayForOneSeed)
{
    std::string mages;
    // One Member element per mage, all at level 15 with weapon item 33. They are concatenated into
    // one string so that a single party holds all four.
    for (const char* person : {"mira", "toma", "sera", "leon"})
        mages += std::string("<Member pason=\"") + person + "\" job=\"mage\" lev=\"15\" wep=\"33\"/>\n    ";
    const std::string slime = R"(<Member pason="slime" job="slime" lev="5"/>)";
    // With a count of 1 the four mages form one friendly party. The single slime line repeated 12
    // times forms one enemy party 170 to the right.
    WriteEvent("Fight.xml", "  <Mode mode=\"battle\"/>\n  <Land path=\"Land/Field.lnd\"/>\n" +
                                Party("friend", 300, 300, 0.5f, mages, 1) + Party("enemy", 470, 300, 1.5f, slime, 12));
    WriteEvent("Specials1.xml", "  <Bat name=\"mira\" waza=\"starshower\"/>\n  <Bat name=\"toma\" waza=\"flamebolt\"/>\n");
    WriteEvent("Specials2.xml", "  <Bat name=\"sera\" waza=\"starfall\"/>\n  <Bat name=\"leon\" waza=\"firefield\"/>\n");
    // Dumps every 5 frames while the specials run, then the end.
    constexpr int Dumps = 40;
    std::vector<std::string> steps = {"--frames", "10", "--run", "Event/Specials1.xml"};
    // After the 30 opening frames and Fight.xml, ten frames pass and then Specials1 runs. A dump
    // follows every 5 frames for 200 frames. Specials2 runs right after the second dump, ten
    // frames after Specials1.
    for (int i = 1; i <= Dumps; ++i) {
        steps.insert(steps.end(), {"--frames", "5", "--dump", Out("d" + std::to_string(i) + ".json")});
        if (i == 2)
            steps.insert(steps.end(), {"--run", "Event/Specials2.xml"});
    }
    // A further 3000 frames let the battle run out before the final dump.
    steps.insert(steps.end(), {"--frames", "3000", "--dump", Out("end.json")});
    RunDumps(steps, 7);

    std::set<std::string> launched;
    for (int i = 1; i <= Dumps; ++i) {
        for (const std::string& effect : BattleObjects(Dump("d" + std::to_string(i) + ".json"), "effects"))
            launched.insert(Value(effect, "name"));
    }
    // The ring of bolts is launched and ended within one step: its bolts show it.
    for (const char* name : {"flamebolt", "flamespread", "starshower", "starshard", "starfallbolt", "firefield"})
        EXPECT_EQ(launched.count("\"" + std::string(name) + "\""), 1u) << name << " was never live";

    const std::string end = Dump("end.json");
    const std::string friends = SideOf(end, "friend");
    const std::string enemies = SideOf(end, "enemy");
    ASSERT_FALSE(friends.empty());
    ASSERT_FALSE(enemies.empty());
    // All twelve slimes are defeated and all four mages survive.
    EXPECT_EQ(Value(enemies, "alive"), "0");
    EXPECT_EQ(Value(enemies, "defeated"), "12");
    EXPECT_EQ(Value(friends, "alive"), "4");
    EXPECT_TRUE(BattleObjects(end, "effects").empty()) << "every effect ran out";

    // The same seed again gives the same battle to the last byte, in the
    // middle of the specials.
    const std::vector<std::string> again = {"--frames", "10", "--run", "Event/Specials1.xml", "--frames", "10",
                                            "--run", "Event/Specials2.xml", "--frames", "30", "--dump",
                                            Out("a.json")};
    // The same steps as again, except that the final dump goes to b.json.
    std::vector<std::string> once = again;
    once.back() = Out("b.json");
    RunDumps(again, 7);
    RunDumps(once, 7);
    const std::string a = Dump("a.json");
    const std::string b = Dump("b.json");
    // Effects must still be live at this moment, so the comparison below also covers them
    // mid-flight.
    ASSERT_FALSE(BattleObjects(a, "effects").empty());
    // Only the text from the battle section on is compared, so whatever the dump writes before it
    // does not count.
    EXPECT_EQ(a.substr(a.find("\"battle\": {")), b.substr(b.find("\"battle\": {")));
}

} // namespace
} // namespace vorn2
