/*
 * Tests WorldMap against a fake host whose clock, stored place and trigger counter the tests
 * control. It covers houses, route finding, marker motion, arrival rolls, zoom, configuration and
 * the world commands. SetUp writes a house file into a temporary folder, points the game folder
 * there, loads it and seats the marker at P. TearDown restores the previous folder. Time moves
 * only through Tick, which advances the fake clock before the map steps, so each distance checked
 * follows from the frame lengths given. Commands run either through RunWorldCommand or, for House,
 * through an event engine whose Note command logs each id it runs.
 */
#include "platform/MouseEvent.h"
#include "base/StringHelpers.h"
#include "events/EventTestSupport.h"
#include "platform/DataPath.h"
#include "platform/Random.h"
#include "support/TempFolder.h"
#include "terrain/TerrainTestSupport.h"
#include "world/WorldCommands.h"
#include "world/WorldMap.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vorn2::tests {
namespace {

// Records each stored place in order, so a test can check which houses were reached, and counts
// trigger updates.
class FakeWorldHost : public WorldMapHost {
public:
    double Now() override { return now; }
    std::string StoredPlace() override { return place; }
    void StorePlace(const std::string& name) override
    {
        place = name;
        stored.push_back(name);
    }
    void UpdateTriggers() override { ++triggerUpdates; }

    double now = 1000.0;
    std::string place;
    std::vector<std::string> stored;
    int triggerUpdates = 0;
};

using Queue = std::deque<std::string>;
using Lines = std::vector<std::pair<const char*, const char*>>;

// Houses P, Q, R, S on a line 400 apart, T apart from every route.
class WorldMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The last house has no name and is expected to be skipped, leaving five.
        folder.Write("Data/AllHouse.xml", "<Houses worldpath=\"Land/World.lnd\">"
                                          "<House name=\"P\" type=\"town\" x=\"0\" y=\"0\"/>"
                                          "<House name=\"Q\" type=\"town\" x=\"400\" y=\"0\"/>"
                                          "<House name=\"R\" type=\"town\" x=\"800\" y=\"0\"/>"
                                          "<House name=\"S\" type=\"castle\" x=\"1200\" y=\"0\"/>"
                                          "<House name=\"T\" type=\"castle\" x=\"0\" y=\"400\"/>"
                                          "<House type=\"town\" x=\"5\" y=\"5\"/>"
                                          "</Houses>");
        // The previous folder is kept so TearDown can restore it for the tests that follow.
        previousFolder = GameFolder();
        SetGameFolder(folder.Path());
        ASSERT_EQ(world.LoadHouses("Data/AllHouse.xml"), S_OK);
        world.Reset();
        ASSERT_TRUE(world.SetLocation("P"));
    }

    void TearDown() override { SetGameFolder(previousFolder); }

    void AddLines(const Lines& lines)
    {
        for (const auto& [a, b] : lines)
            ASSERT_TRUE(world.AddLine(a, b));
    }

    // One frame of the given length.
    void Tick(double milliseconds)
    {
        host.now += milliseconds;
        world.Tick();
    }

    TempFolder folder;
    std::filesystem::path previousFolder;
    FakeWorldHost host;
    WorldMap world{&host};
};

TEST_F(WorldMapTest, HousesWithoutNameAreSkippedAndTheWorldPathIsKept)
{
    EXPECT_EQ(world.Houses().size(), 5u);
    EXPECT_EQ(world.Houses().count(""), 0u);
    EXPECT_EQ(world.LandPath(), "Land/World.lnd");
    EXPECT_EQ(world.Houses().at("S").type, "castle");
}

TEST_F(WorldMapTest, MoveToQueuesTheRouteWithTheFewestLines)
{
    struct Case {
        const char* name;
        Lines lines;
        const char* target;
        Queue expected;
    };
    // The fewest lines wins regardless of distance, so the P to S short cut gives a queue of just
    // S.
    const Case cases[] = {
        {"chain", {{"P", "Q"}, {"Q", "R"}, {"R", "S"}}, "S", {"Q", "R", "S"}},
        {"chain with a short cut", {{"P", "Q"}, {"Q", "R"}, {"R", "S"}, {"P", "S"}}, "S", {"S"}},
        // Ends are compared both ways round.
        {"lines written backwards", {{"Q", "P"}, {"R", "Q"}}, "R", {"Q", "R"}},
        // Of two routes of equal length the one found first in line order wins.
        {"tie, Q first", {{"P", "Q"}, {"P", "R"}, {"R", "S"}, {"Q", "S"}}, "S", {"Q", "S"}},
        {"tie, R first", {{"P", "R"}, {"P", "Q"}, {"R", "S"}, {"Q", "S"}}, "S", {"R", "S"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset clears the lines between cases. The marker stays at P, since every expected route
        // starts there.
        world.Reset();
        AddLines(c.lines);
        ASSERT_TRUE(world.MoveTo(c.target));
        EXPECT_EQ(world.MoveQueue(), c.expected);
        EXPECT_TRUE(world.IsMoving());
    }
}

TEST_F(WorldMapTest, MoveToRefusals)
{
    AddLines({{"P", "Q"}, {"Q", "R"}});
    EXPECT_FALSE(world.MoveTo(nullptr));
    EXPECT_FALSE(world.MoveTo("P")) << "the current house";
    EXPECT_FALSE(world.MoveTo("T")) << "no route reaches it";
    EXPECT_FALSE(world.MoveTo("Nowhere"));
    EXPECT_FALSE(world.IsMoving());

    // The queue holds only Q, the single step from P. A second MoveTo is refused until Stop
    // empties it.
    ASSERT_TRUE(world.MoveTo("Q"));
    EXPECT_FALSE(world.MoveTo("R")) << "still moving";
    EXPECT_EQ(world.MoveQueue(), Queue{"Q"});

    EXPECT_TRUE(world.Stop());
    EXPECT_FALSE(world.IsMoving());
    EXPECT_FALSE(world.Stop()) << "nothing queued";
    EXPECT_TRUE(world.MoveTo("R"));
}

TEST_F(WorldMapTest, AddLineNeedsTwoDifferentExistingHouses)
{
    EXPECT_FALSE(world.AddLine("P", "Missing"));
    EXPECT_FALSE(world.AddLine("Missing", "P"));
    EXPECT_FALSE(world.AddLine("P", "P"));
    EXPECT_TRUE(world.Lines().empty());
    EXPECT_FALSE(world.Houses().at("P").shown);

    ASSERT_TRUE(world.AddLine("P", "Q"));
    // Duplicate lines are kept, so Q lists P once for each of them.
    ASSERT_TRUE(world.AddLine("P", "Q")) << "the same pair may be added again";
    ASSERT_EQ(world.Lines().size(), 2u);
    // The second end of the first line takes Q's position, x = 400.
    EXPECT_EQ(world.Lines()[0].secondPosition.x, 400.0f);
    EXPECT_TRUE(world.Houses().at("P").shown);
    EXPECT_TRUE(world.Houses().at("Q").shown);
    EXPECT_FALSE(world.Houses().at("R").shown);
    EXPECT_EQ(world.Neighbours("Q"), std::vector<std::string>({"P", "P"}));

    world.Reset();
    EXPECT_TRUE(world.Lines().empty());
    EXPECT_FALSE(world.Houses().at("P").shown);
}

TEST_F(WorldMapTest, TheMarkerStepsBySpeedTimesFrameTime)
{
    AddLines({{"P", "Q"}});
    ASSERT_TRUE(world.MoveTo("Q"));
    // Elapsed time builds up until it reaches 20 ms. 19 ms moves nothing, and the next 1 ms makes
    // 20 ms, which at 0.2 per ms moves 4 units.
    Tick(19.0);
    EXPECT_EQ(world.MarkerPosition().x, 0.0f) << "a frame below 20 ms does nothing";
    EXPECT_EQ(host.triggerUpdates, 0);

    Tick(1.0);
    EXPECT_NEAR(world.MarkerPosition().x, 4.0f, 1e-4f) << "0.2 units per ms over 20 ms";
    EXPECT_EQ(host.triggerUpdates, 1);

    // 40 ms moves 8 more units, to 12. Each step also asks the host to update triggers once.
    Tick(40.0);
    EXPECT_NEAR(world.MarkerPosition().x, 12.0f, 1e-4f);

    Tick(5000.0);
    EXPECT_NEAR(world.MarkerPosition().x, 16.0f, 1e-4f) << "a long gap counts as 20 ms";
    // The heading becomes the angle of +x, replacing the 1.0 that SetLocation sets.
    EXPECT_EQ(world.MarkerDirection(), (Vec3{1.0f, 0.0f, 0.0f}.Angle())) << "heading along +x";
    EXPECT_NE(world.MarkerDirection(), 1.0f);
    EXPECT_EQ(host.triggerUpdates, 3);
}

TEST_F(WorldMapTest, ArrivalsDrawTheEncounterRoll)
{
    AddLines({{"P", "Q"}, {"Q", "R"}});
    // The seed is reset after drawing two numbers, so the map's next two draws equal first and
    // second.
    SeedRandom(4242);
    const int first = Random();
    const int second = Random();
    SeedRandom(4242);

    ASSERT_TRUE(world.MoveTo("R"));
    EXPECT_EQ(world.Roll(), WorldMap::NoRoll);
    int frames = 0;
    // The frame cap ends the loop if the marker never arrives.
    while (world.CurrentHouse() != "Q" && frames++ < 1000)
        Tick(20.0);
    EXPECT_EQ(world.Roll(), first % 100) << "an intermediate house rolls 0..99";
    EXPECT_EQ(world.MoveQueue(), Queue{"R"});
    EXPECT_FALSE(world.IsRollBelow(-1)) << "still moving";
    EXPECT_TRUE(world.IsRollBelow(first % 100 + 1));
    EXPECT_FALSE(world.IsRollBelow(first % 100));

    while (world.IsMoving() && frames++ < 1000)
        Tick(20.0);
    EXPECT_EQ(world.CurrentHouse(), "R");
    EXPECT_EQ(world.MarkerPosition().x, 800.0f);
    // The destination divides the 0..99 draw by 9, so 99 gives 11.
    EXPECT_EQ(world.Roll(), second % 100 / 9) << "the destination rolls 0..11";
    EXPECT_TRUE(world.IsRollBelow(-1));
    // The place is stored when SetLocation seats P and again at each arrival.
    EXPECT_EQ(host.stored, std::vector<std::string>({"P", "Q", "R"}));

    EXPECT_TRUE(world.ConsumeRoll());
    EXPECT_FALSE(world.IsRollBelow(-1));
    EXPECT_FALSE(world.IsRollBelow(99));
    EXPECT_TRUE(world.IsAt("R"));
    // House names are compared with case.
    EXPECT_FALSE(world.IsAt("r"));
}

TEST_F(WorldMapTest, WheelZoomStaysWithinTheLimits)
{
    NullDisplay display;
    struct Case {
        const char* name;
        std::vector<MouseEventType> wheel;
        float expected;
    };
    // The maximum is 0.5, the minimum 0.2, and a step 0.06. The first wheel turn from 1.0 lands on
    // 0.5 either way, a second turn down gives 0.44, and a turn up from there returns to 0.5.
    const Case cases[] = {
        {"up from 1.0 clamps to the maximum", {MouseEventType::WheelUp}, 0.5f},
        {"down from 1.0 clamps to the maximum", {MouseEventType::WheelDown}, 0.5f},
        {"one step down", {MouseEventType::WheelDown, MouseEventType::WheelDown}, 0.44f},
        {"never below the minimum", std::vector<MouseEventType>(8, MouseEventType::WheelDown), 0.2f},
        {"up again", {MouseEventType::WheelDown, MouseEventType::WheelDown, MouseEventType::WheelUp}, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(world.SetZoom(1.0f));
        for (MouseEventType type : c.wheel) {
            MouseEvent event;
            event.type = type;
            EXPECT_TRUE(world.OnMouse(display, event));
        }
        EXPECT_NEAR(world.Zoom(), c.expected, 1e-5f);
    }
    // Non-positive zooms are refused and keep the 0.5 left by the last case.
    EXPECT_FALSE(world.SetZoom(0.0f));
    EXPECT_FALSE(world.SetZoom(-1.0f));
    EXPECT_NEAR(world.Zoom(), 0.5f, 1e-5f);
}

TEST_F(WorldMapTest, SetLocationTakesTheStoredPlaceWhenNoneIsNamed)
{
    host.place = "R";
    // A null name takes the host's stored place and resets the heading to 1.0.
    ASSERT_TRUE(world.SetLocation(nullptr));
    EXPECT_EQ(world.CurrentHouse(), "R");
    EXPECT_EQ(world.MarkerPosition().x, 800.0f);
    EXPECT_EQ(world.MarkerDirection(), 1.0f);

    host.place = "Gone";
    // An unknown stored place or name fails and leaves the marker at R.
    EXPECT_FALSE(world.SetLocation(nullptr));
    EXPECT_FALSE(world.SetLocation("Missing"));
    EXPECT_EQ(world.CurrentHouse(), "R");
}

TEST_F(WorldMapTest, ConfigurationTakesOnlyPositiveValues)
{
    XmlNode element;
    // Speed 120 becomes 0.12 per ms. The zero and negative maxzoom, minzoom and charascale are
    // ignored, so their defaults of 0.5, 0.2 and 1.0 stay, yet LoadConfig still succeeds.
    ASSERT_EQ(element.LoadXml("<World speed=\"120\" main=\"marker\" movingzoom=\"1.2\" maxzoom=\"0\" "
                              "minzoom=\"-1\" charascale=\"-2\"/>"),
              S_OK);
    EXPECT_TRUE(world.LoadConfig(element));
    EXPECT_NEAR(world.Speed(), 0.12f, 1e-6f);
    EXPECT_EQ(world.MainSpriteName(), "marker");
    EXPECT_EQ(world.MovingZoom(), 1.2f);
    EXPECT_EQ(world.MaxZoom(), 0.5f);
    EXPECT_EQ(world.MinZoom(), 0.2f);
    EXPECT_EQ(world.CharaScale(), 1.0f);
}

TEST_F(WorldMapTest, SetMainSpriteRefusesTheCurrentAndUnknownNames)
{
    EXPECT_FALSE(world.SetMainSprite("")) << "equal to the empty current name";
    EXPECT_FALSE(world.SetMainSprite("ghost")) << "no such character";
    EXPECT_EQ(world.MainSpriteName(), "roid");
}

// Splits the command text into tokens and returns what RunWorldCommand answers for them.
bool RunCommand(WorldMap& world, const char* text)
{
    StringList tokens;
    tokens.Split(text);
    return RunWorldCommand(world, tokens);
}

TEST_F(WorldMapTest, WorldCommandsReachTheWorldMap)
{
    AddLines({{"P", "Q"}, {"Q", "R"}});
    // stay succeeds only while not moving, and stop succeeds only while a route is queued.
    EXPECT_TRUE(RunCommand(world, "world/stay"));
    EXPECT_FALSE(RunCommand(world, "world/stop"));
    EXPECT_TRUE(RunCommand(world, "world/move/R"));
    EXPECT_EQ(world.MoveQueue(), Queue({"Q", "R"}));
    EXPECT_FALSE(RunCommand(world, "world/stay"));
    EXPECT_TRUE(RunCommand(world, "world/stop"));
    EXPECT_TRUE(RunCommand(world, "world/locale/S"));
    EXPECT_EQ(world.CurrentHouse(), "S");
    host.place = "Q";
    // locale without a name falls back to the host's stored place.
    EXPECT_TRUE(RunCommand(world, "world/locale"));
    EXPECT_EQ(world.CurrentHouse(), "Q");
    // zoom without a value reads as 0, which SetZoom refuses.
    EXPECT_FALSE(RunCommand(world, "world/zoom")) << "0 is not above 0";
    EXPECT_TRUE(RunCommand(world, "world/zoom/0.35"));
    EXPECT_NEAR(world.Zoom(), 0.35f, 1e-6f);
    // Naming the current land path succeeds without loading. A missing file fails and keeps the
    // path.
    EXPECT_TRUE(RunCommand(world, "world/land/Land/World.lnd")) << "the current path loads nothing";
    EXPECT_FALSE(RunCommand(world, "world/land/Land/Missing.lnd"));
    EXPECT_EQ(world.LandPath(), "Land/World.lnd");
    EXPECT_FALSE(RunCommand(world, "world/main/ghost"));
    EXPECT_FALSE(RunCommand(world, "world/jump"));
}

TEST_F(WorldMapTest, LoadingALandSeatsEveryHouseOnTheGround)
{
    // Builds a flat land, raises vertices 8 and 9 by 100 and saves it, so that loading it moves
    // the houses off zero height.
    auto device = MakeLandDevice();
    FakeLandServices services(device.get());
    BattleLand maker(&services);
    maker.Init(device.get());
    ASSERT_EQ(maker.CreateFlat(30, 4, 48.0f, 48.0f), S_OK);
    for (int vertex : {8, 9})
        maker.RaiseVertex(vertex, 100.0f);
    ASSERT_EQ(maker.Save("Land/Hill.lnd"), S_OK);
    world.GetLand().Init(device.get());
    ASSERT_EQ(world.LoadLand("Land/Hill.lnd"), S_OK);
    EXPECT_EQ(world.LandPath(), "Land/Hill.lnd");
    for (const auto& [name, house] : world.Houses())
        EXPECT_EQ(house.position.z, world.GetLand().HeightAt(house.position.x, house.position.y)) << name;
    EXPECT_GT(world.Houses().at("Q").position.z, 0.0f);
}

// The House waiting command against the marker's house and the arrival roll.
TEST_F(WorldMapTest, HouseWaitsAtItsHouseForARollBelowItsLimit)
{
    // The engine gets the world commands plus a Note command whose runs are appended to
    // events.log.
    FakeHost events;
    RegisterWorldCommands(events.engine, world);
    events.engine.Register(std::make_unique<NoteCommand>(events));
    auto run = [&](const std::string& script) {
        XmlNode element;
        element.LoadXml(script);
        return events.engine.Run(element);
    };
    EXPECT_FALSE(run("<House rnd=\"5\"><Note id=\"x\" ret=\"1\"/></House>")) << "no house name";
    // Without rnd: a Choice on every check while the marker is at Q.
    EXPECT_FALSE(run("<House name=\"Q\"><Note id=\"a\"/><Note id=\"b\" ret=\"1\"/><Note id=\"c\" ret=\"1\"/></House>"));
    // With the marker still at P, neither House runs its notes.
    EXPECT_TRUE(events.log.empty()) << "the marker is at P";

    AddLines({{"P", "Q"}});
    SeedRandom(77);
    ASSERT_TRUE(world.MoveTo("Q"));
    for (int frames = 0; world.IsMoving() && frames < 1000; ++frames)
        Tick(20.0);
    ASSERT_TRUE(world.IsAt("Q"));
    const int roll = world.Roll();
    ASSERT_LT(roll, 12);
    events.log.clear();
    // Limits on each side of the roll; the one whose Choice fails keeps the roll.
    EXPECT_FALSE(run("<House name=\"Q\" rnd=\"" + std::to_string(roll) + "\"><Note id=\"at roll\" ret=\"1\"/></House>"));
    EXPECT_FALSE(run("<House name=\"Q\" rnd=\"" + std::to_string(roll + 1) + "\"><Note id=\"fails\"/></House>"));
    EXPECT_EQ(events.log, std::vector<std::string>({"fails"}));
    EXPECT_EQ(world.Roll(), roll);
    // The same limit with a note returning true consumes the roll, so later checks see NoRoll.
    EXPECT_FALSE(run("<House name=\"Q\" rnd=\"" + std::to_string(roll + 1) + "\"><Note id=\"above roll\" ret=\"1\"/></House>"));
    EXPECT_EQ(world.Roll(), WorldMap::NoRoll) << "a Choice that answered true uses the roll up";
    events.log.clear();

    // With the roll used up, only the earlier House without rnd passes, running a and then b,
    // which returns true.
    events.engine.UpdateTriggers();
    EXPECT_EQ(events.log, std::vector<std::string>({"a", "b"})) << "only the trigger without rnd passes 100";
    events.engine.UpdateTriggers();
    EXPECT_EQ(events.log, std::vector<std::string>({"a", "b", "a", "b"})) << "and it never finishes";

    // Mode 1 stops every registered House, so nothing is logged.
    events.SetMode(1);
    events.log.clear();
    events.engine.UpdateTriggers();
    EXPECT_TRUE(events.log.empty()) << "a mode change ends every House";
}

} // namespace
} // namespace vorn2::tests
