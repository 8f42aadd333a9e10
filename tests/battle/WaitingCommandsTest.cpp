// The waiting commands that watch the battle, and traps, on a flat land.

#include "battle/FlatBattleWorld.h"
#include "battle/Trap.h"
#include "battle/WaitingCommands.h"
#include "events/EventTestSupport.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace vorn2 {
namespace {

class WaitingCommandsTest : public ::testing::Test, protected test::FlatBattleWorld<> {
protected:
    void SetUp() override
    {
        test::WriteText(world.folder, "Data/Skill.xml", R"(<Skill><File path="Tex/Skill.png"/>
  <BasePlane name="p" w="32" h="32"/>
  <Skill name="antitrap" type="p"><Level lev="1" pow="100"/></Skill>
</Skill>)");
        ASSERT_EQ(skills.Load(world.pictures), S_OK);
        // Resetting both id counters makes unit and party ids start fresh in each test, so the ids
        // given to State, Range and Act are the ones just created.
        FieldUnit::ResetIdCounterForTests();
        BattlePaty::ResetIdCounterForTests();
        // A 20-unit square model named crystal, used as a treasure's poly; the treasure test
        // relies on its radius.
        land.AddModel("crystal", tests::SquareModelXml(20.0f));
        battle.GetBattleLand().SetServices(&land);
        battle.GetBattleLand().Init(display.null);
        ASSERT_EQ(battle.GetBattleLand().CreateFlat(24, 24, 48.0f, 48.0f), S_OK);
        // Makes the waiting commands such as Timer, Count, State, Range, Act, MAct and Tres
        // runnable by the engine, under the names Pending looks up.
        RegisterWaitingCommands(events.engine, battle);
        // Note appends its id to events.log, which Fired counts.
        events.engine.Register(std::make_unique<tests::NoteCommand>(events));
        // Each battle step calls this hook, so Advance checks every wait without calling
        // UpdateTriggers itself; the timer test expects host.triggerChecks to grow by one per
        // step.
        host.onTriggers = [this] { events.engine.UpdateTriggers(); };
        // A fixed seed keeps anything random in the battle the same between runs.
        SeedRandom(1);
    }

    // A party of the side at the point whose members have these maximum HPs;
    // with antitrap every member learns it.
    BattlePaty* AddPaty(const char* side, Vec2 at, std::initializer_list<float> hps, bool antitrap = false)
    {
        RefPtr<BattlePaty> paty(new BattlePaty(battle));
        paty->Load(test::Element(std::string("<Paty army=\"") + side + "\"/>"));
        for (float hp : hps) {
            MemberRecord record = world.Make("rival", "default", 1);
            record.hp = hp;
            // Clears every slot taken from the made record, so a member holds antitrap only when
            // asked and no other skill.
            std::fill(std::begin(record.skills), std::end(record.skills), SkillSlot());
            if (antitrap) {
                // Copies at most FixedNameSize - 1 bytes, so the slot's last byte stays as the
                // cleared one.
                std::strncpy(record.skills[0].name, "antitrap", FixedNameSize - 1);
                record.skills[0].level = 1;
            }
            paty->AddMember(record, 0.0f, 0.0f);
        }
        // Recounts the living after every member is added, before the party joins the battle.
        paty->RecountAlive();
        battle.RegisterPaty(paty);
        // Members are placed only after the party is registered, and all of them share the one
        // point.
        for (const RefPtr<BattleUnit>& member : paty->Members())
            member->Move().Warp({at.x, at.y, 0.0f});
        return paty.Get();
    }

    // True when the command completed at once; false both when a wait is left pending and when the
    // command is rejected, as with State on an unknown name or Range with neither unit nor point.
    bool Run(const std::string& xml) { return events.engine.Run(test::Element(xml)); }
    // Number of waits still pending for the trigger registered under this name.
    size_t Pending(const char* name) const { return events.engine.Triggers().at(name)->PendingCount(); }
    // Game time and battle steps move on together.
    void Advance(double ms)
    {
        host.now += ms;
        events.now += ms;
        battle.Update();
    }
    // Counts how many times a Note with this id ran, so a repeated firing shows as a count above
    // 1.
    int Fired(const std::string& id) const { return static_cast<int>(std::count(events.log.begin(), events.log.end(), id)); }

    tests::FakeHost events;
};

TEST_F(WaitingCommandsTest, TimerFiresEachPeriodOfBattleTimeAndLeaves)
{
    // A zero time runs the body during Run, and Run reports it finished.
    EXPECT_TRUE(Run(R"(<Timer time="0"><Note id="now"/></Timer>)"));
    EXPECT_EQ(Fired("now"), 1);

    // A 1000 ms period with three firings: the wait stays pending until the third.
    EXPECT_FALSE(Run(R"(<Timer time="1000" cycle="3"><Note id="tick"/></Timer>)"));
    const struct {
        double step;
        bool stopped;
        int fired;
        size_t pending;
    } steps[] = {
        {980, false, 0, 1}, {20, false, 1, 1}, // 1 s
        {2000, true, 1, 1},                    // stopped: no battle time passes
        {980, false, 1, 1}, {20, false, 2, 1}, // 2 s
        {1000, false, 3, 0},                   // 3 s: the last firing
        {3000, false, 3, 0},
    };
    for (const auto& s : steps) {
        // Toggles the stop only when this case wants a different state, so a stop carries over
        // into later cases until one asks otherwise.
        if (s.stopped != battle.IsPaused())
            battle.Control().ToggleStop();
        const int checks = host.triggerChecks;
        for (double t = 0; t < s.step; t += Battle::StepMilliseconds)
            Advance(Battle::StepMilliseconds);
        EXPECT_EQ(Fired("tick"), s.fired) << "after " << battle.Time();
        EXPECT_EQ(Pending("Timer"), s.pending) << "after " << battle.Time();
        // Stopped or not, every step checks the waits.
        EXPECT_EQ(host.triggerChecks - checks, static_cast<int>(s.step / Battle::StepMilliseconds));
    }
    // The steps total 8000 ms, of which the 2000 ms spent stopped add no battle time: 6000.
    EXPECT_EQ(battle.Time(), 6000.0);
}

TEST_F(WaitingCommandsTest, CountFiresOnceTheSideIsDownToTheCount)
{
    // A side nobody uses has no living unit: at once.
    EXPECT_TRUE(Run(R"(<Count name="nobody" count="0"><Note id="empty"/></Count>)"));
    EXPECT_EQ(Fired("empty"), 1);

    BattlePaty* enemies = AddPaty("enemy", {600, 600}, {100, 100});
    EXPECT_FALSE(Run(R"(<Count name="enemy" count="0"><Note id="won"/></Count>)"));
    EXPECT_FALSE(Run(R"(<Count name="enemy" count="1"><Note id="one left"/></Count>)"));
    EXPECT_FALSE(Run(R"(<Count leader="enemy" count="0"><Note id="leaders down"/></Count>)"));
    // Killing one of the two leaves one living enemy, so only the count-1 wait fires.
    enemies->Members()[1]->TakeDamage(1000.0f, 0.0f, Vec3{});
    Advance(20);
    EXPECT_EQ(Fired("one left"), 1);
    EXPECT_EQ(Fired("won"), 0);
    EXPECT_EQ(Fired("leaders down"), 0);
    enemies->Members()[0]->TakeDamage(1000.0f, 0.0f, Vec3{});
    Advance(20);
    Advance(20);
    // Once no enemy lives, the count-0 wait and the leader form both fire; the count-1 wait has
    // already ended and does not fire again.
    EXPECT_EQ(Fired("won"), 1);
    EXPECT_EQ(Fired("leaders down"), 1);
    EXPECT_EQ(Fired("one left"), 1);
    // All three waits have finished, so none is left pending.
    EXPECT_EQ(Pending("Count"), 0u);
}

TEST_F(WaitingCommandsTest, StateFiresAtItsHpShareAndEndsQuietlyWhenTheUnitFalls)
{
    BattlePaty* paty = AddPaty("user", {300, 300}, {100, 100});
    BattleUnit* first = paty->Members()[0].Get();
    BattleUnit* second = paty->Members()[1].Get();
    const int firstId = first->Id();
    const int secondId = second->Id();
    // Each State wait names one unit by id, with hp as a share of that unit's maximum.
    ASSERT_FALSE(Run("<State id=\"" + std::to_string(firstId) + "\" hp=\"30\"><Note id=\"low\"/></State>"));
    ASSERT_FALSE(Run("<State id=\"" + std::to_string(secondId) + "\" hp=\"30\"><Note id=\"fallen\"/></State>"));

    ASSERT_EQ(first->MaxHp(), 100.0f);
    // 100 - 69 leaves 31, above the share of 30: no firing; one more point reaches exactly 30,
    // which fires.
    first->AddHp(-69.0f);
    Advance(20);
    EXPECT_EQ(Fired("low"), 0) << "31 % left";
    first->AddHp(-1.0f);
    Advance(20);
    EXPECT_EQ(Fired("low"), 1) << "30 % left";

    // Killed with one blow: the trigger ends without running.
    second->TakeDamage(1000.0f, 0.0f, Vec3{});
    Advance(20);
    EXPECT_EQ(Fired("fallen"), 0);
    EXPECT_EQ(Pending("State"), 0u);
    // A State naming a unit that does not exist leaves no wait behind.
    EXPECT_FALSE(Run(R"(<State name="nobody" hp="30"><Note id="x"/></State>)"));
    EXPECT_EQ(Pending("State"), 0u);
}

TEST_F(WaitingCommandsTest, RangeWaitsForTheCountOfOtherSidesWithinItsLength)
{
    BattlePaty* player = AddPaty("user", {300, 300}, {100});
    BattlePaty* enemies = AddPaty("enemy", {700, 300}, {100, 100});
    const int id = player->Leader()->Id();
    // The unit form counts units of other sides within 200 of the unit; both enemies start 400
    // away.
    ASSERT_FALSE(Run("<Range id=\"" + std::to_string(id) + "\" length=\"200\" count=\"2\"><Note id=\"near\"/></Range>"));
    // A point alone needs units of the player's side near it.
    ASSERT_FALSE(Run(R"(<Range pos="700/300/0" length="100" count="1"><Note id="at point"/></Range>)"));
    EXPECT_FALSE(Run(R"(<Range length="100"><Note id="x"/></Range>)")) << "neither a unit nor a point";

    // Now 150 from the player while the other enemy still stands on the point, which must not
    // satisfy the point wait.
    enemies->Members()[0]->Move().Warp({450, 300, 0});
    Advance(20);
    EXPECT_EQ(Fired("near"), 0) << "one within reach";
    // About 161 from the player, so two enemies are within 200 and the count of 2 is met.
    enemies->Members()[1]->Move().Warp({460, 320, 0});
    Advance(20);
    EXPECT_EQ(Fired("near"), 1) << "two within reach";
    EXPECT_EQ(Fired("at point"), 0) << "enemies do not count for a point";
    // 10 from the point, well within its length of 100.
    player->Leader()->Move().Warp({690, 300, 0});
    Advance(20);
    EXPECT_EQ(Fired("at point"), 1);
    EXPECT_EQ(Pending("Range"), 0u);
}

TEST_F(WaitingCommandsTest, ActWithoutTimeLandsOnTheDestinationAtOnce)
{
    BattlePaty* paty = AddPaty("user", {300, 300}, {100});
    BattleUnit* unit = paty->Leader();
    // A time of 0 puts the unit on the destination during Run and leaves no wait.
    EXPECT_TRUE(Run("<Act id=\"" + std::to_string(unit->Id()) + "\" move=\"400/350/0\" time=\"0\"/>"));
    EXPECT_EQ(unit->Position().x, 400.0f);
    EXPECT_EQ(unit->Position().y, 350.0f);
    EXPECT_EQ(Pending("Act"), 0u);

    // With time each check moves it by the time passed over the time left.
    EXPECT_FALSE(Run("<Act id=\"" + std::to_string(unit->Id()) + "\" move=\"500/350/0\" time=\"100\"/>"));
    const struct {
        double step;
        float x;
        size_t pending;
    } checks[] = {{20, 425.0f, 1}, {20, 450.0f, 1}, {20, 475.0f, 1}, {20, 500.0f, 1}, {30, 500.0f, 0}};
    for (const auto& check : checks) {
        // Drives the trigger engine directly without battle.Update, so only the Act wait moves the
        // unit.
        events.now += check.step;
        events.engine.UpdateTriggers();
        EXPECT_FLOAT_EQ(unit->Position().x, check.x) << events.now;
        EXPECT_EQ(Pending("Act"), check.pending) << events.now;
    }
}

TEST_F(WaitingCommandsTest, MActKeepsEachUnitsDelayAndProgressWhenTheFirstLeaves)
{
    AddPaty("user", {300, 300}, {100, 100, 100});
    // In the battle's list order, which MAct follows; the first is not the
    // leader, so it leaves the field when killed.
    std::vector<RefPtr<BattleUnit>> units;
    battle.CollectUnitsByName(units, "rival");
    ASSERT_EQ(units.size(), 3u);
    ASSERT_FALSE(units[0]->IsLeader());
    // Lines the units up 100 apart in y, all with a start x of 200.
    for (size_t i = 0; i < units.size(); ++i)
        units[i]->Move().Warp({200.0f, 200.0f + 100.0f * static_cast<float>(i), 0.0f});
    // Draws the per-unit delays the test expects MAct to draw, one per unit in list order scaled
    // to 0 to 1000 ms, then reseeds so MAct sees the same sequence.
    SeedRandom(7);
    std::vector<double> delays;
    for (size_t i = 0; i < units.size(); ++i)
        delays.push_back(Random() * 1000.0 / RandomMax);
    SeedRandom(7);
    // A move along x alone turns and moves the units as well.
    ASSERT_FALSE(Run(R"(<MAct name="rival" delay="1000" x="100" y="0" time="1000"/>)"));
    for (const RefPtr<BattleUnit>& unit : units)
        EXPECT_FLOAT_EQ(unit->Facing(), 0.5f);

    // The first unit leaves mid-move; the others must keep their own delays rather than shift onto
    // the next unit's.
    units[0]->Kill();
    const double t = 1500.0;
    events.now += t;
    events.engine.UpdateTriggers();
    EXPECT_EQ(units[0]->Position().x, 200.0f) << "the unit that left stays";
    for (size_t i = 1; i < units.size(); ++i) {
        // Each unit moves 100 in x over 1000 ms after its delay: with a delay of 800, at 1500 ms
        // it is at 200 + 100 * 0.7 = 270; with 300 it has arrived at 300.
        const double expected = 200.0 + 100.0 * std::min(1.0, (t - delays[i]) / 1000.0);
        EXPECT_NEAR(units[i]->Position().x, expected, 0.01) << "unit " << i;
    }
    // Another 1000 ms passes every delay plus the move time; the extra 20 ms check lets the wait
    // end.
    events.now += 1000.0;
    events.engine.UpdateTriggers();
    events.now += 20.0;
    events.engine.UpdateTriggers();
    for (size_t i = 1; i < units.size(); ++i)
        EXPECT_NEAR(units[i]->Position().x, 300.0, 0.01) << "unit " << i;
    EXPECT_EQ(Pending("MAct"), 0u);
}

TEST_F(WaitingCommandsTest, ATreasureLeavesTheLandWhenALeaderComesNear)
{
    BattlePaty* player = AddPaty("user", {100, 100}, {100});
    // Places the crystal at 500,500 as the land's only other object.
    ASSERT_FALSE(Run(R"(<Tres pos="500/500/0" poly="crystal" per="0"><Note id="found"/></Tres>)"));
    const LandObjectList& objects = battle.GetBattleLand().OtherObjects();
    ASSERT_EQ(objects.Count(), 1);
    Advance(20);
    EXPECT_EQ(Fired("found"), 0);
    // The crystal's radius is that of its model.
    player->Leader()->Move().Warp({500, 500 - 20, 0});
    Advance(20);
    EXPECT_EQ(Fired("found"), 1);
    // Finding the treasure removes its object from the land and shows no popup.
    EXPECT_EQ(objects.Count(), 0);
    EXPECT_EQ(Pending("Tres"), 0u);
    EXPECT_TRUE(host.popups.empty());
}

TEST_F(WaitingCommandsTest, ADamageTrapTakesThreeQuartersOfEachLivingMembersHp)
{
    // The third member falls before the trap, so only two take damage.
    BattlePaty* player = AddPaty("user", {500, 500}, {120, 121, 120});
    std::vector<RefPtr<BattleUnit>> members = player->Members();
    ASSERT_EQ(members[0]->MaxHp(), 120.0f);
    ASSERT_EQ(members[1]->MaxHp(), 121.0f);
    members[2]->TakeDamage(1000.0f, 0.0f, Vec3{});
    // The trap springs during Run and the Note body does not run.
    ASSERT_TRUE(Run(R"(<Tres pos="500/500/0" per="100" traps="dmg"><Note id="found"/></Tres>)"));
    EXPECT_EQ(Fired("found"), 0);
    // Three quarters of 120 is 90, leaving 30; of 121 it is 90.75, leaving 30.25, which the shown
    // number gives as 91.
    EXPECT_FLOAT_EQ(members[0]->Hp(), 30.0f);
    EXPECT_FLOAT_EQ(members[1]->Hp(), 30.25f);
    EXPECT_EQ(members[2]->Hp(), 0.0f);
    const std::vector<NumberEntry>& numbers = battle.Effects().Numbers().Entries();
    ASSERT_EQ(numbers.size(), 2u) << "a fallen member shows no number";
    const int shown[] = {90, 91};
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_EQ(numbers[i].digitCount, 2);
        // Digits are stored lowest first, so digits[1] holds the tens.
        EXPECT_EQ(numbers[i].digits[1] * 10 + numbers[i].digits[0], shown[i]);
        EXPECT_EQ(numbers[i].colour, NumberColour::White);
    }
    EXPECT_EQ(host.sounds, std::vector<std::string>{"trap_dmg"});
    EXPECT_EQ(host.popups, std::vector<std::string>{"[trap_dmg]"});
}

TEST_F(WaitingCommandsTest, AMemberWithFullAntitrapDisarmsTheTrap)
{
    BattlePaty* player = AddPaty("user", {500, 500}, {120}, true);
    ASSERT_EQ(player->Leader()->Passive().antitrap, 100);
    Trap trap(battle, events);
    // Spring returns false when the trap is disarmed: no damage and no number.
    EXPECT_FALSE(trap.Spring(player->Leader(), "dmg", ""));
    EXPECT_EQ(player->Leader()->Hp(), 120.0f);
    EXPECT_TRUE(battle.Effects().Numbers().Entries().empty());
    EXPECT_EQ(host.sounds, std::vector<std::string>{"trap_cancel"});
    EXPECT_EQ(host.popups, std::vector<std::string>{"Rival[trap_cancel]"});
}

TEST_F(WaitingCommandsTest, TrapTokensPickTheirEffect)
{
    struct Case {
        const char* traps;
        bool answer;
        const char* sound;
    };
    const Case cases[] = {
        {"mind", true, "trap_mind"},
        {"down", true, "trap_down"},
        {"mons", false, "trap_mons"}, // the encounter script is missing
        {"none", false, nullptr},
        {"", false, nullptr},
    };
    for (const Case& c : cases) {
        // Sounds pile up across cases, so each case starts from an empty list and adds a fresh
        // party.
        host.sounds.clear();
        BattlePaty* player = AddPaty("user", {500, 500}, {120});
        const float brave = player->BraveValue();
        Trap trap(battle, events);
        EXPECT_EQ(trap.Spring(player->Leader(), c.traps, "Event/Missing.xml"), c.answer) << c.traps;
        EXPECT_EQ(host.sounds, c.sound ? std::vector<std::string>{c.sound} : std::vector<std::string>{}) << c.traps;
        // mind drains MP to 0; every other token leaves it full.
        EXPECT_EQ(player->Leader()->Mp(), std::string(c.traps) == "mind" ? 0.0f : player->Leader()->MaxMp());
        // down quarters the party's brave value; the others leave it unchanged.
        EXPECT_EQ(player->BraveValue(), std::string(c.traps) == "down" ? brave * 0.25f : brave) << c.traps;
    }
    // A null unit springs nothing.
    EXPECT_FALSE(Trap(battle, events).Spring(nullptr, "dmg", ""));
}

} // namespace
} // namespace vorn2
