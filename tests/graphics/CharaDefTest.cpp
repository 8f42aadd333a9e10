#include "graphics/CharaCache.h"
#include "graphics/CharaDef.h"

#include "platform/DataPath.h"
#include "resources/ResourceHub.h"
#include "tests/support/FakeImages.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace vorn2 {
namespace {

using tests::TempFolder;

// Fake sound lookup that records every name it is asked about and every play. Only "swing"
// resolves, to id 7, and any other name gives -1.
class Sounds : public ActionSounds {
public:
    int32_t FindId(std::string_view name) const override
    {
        lookups.emplace_back(name);
        return name == "swing" ? 7 : -1;
    }
    HRESULT PlayId(int32_t id, const Vec3& position) override
    {
        played.push_back({id, position.x});
        return S_OK;
    }
    mutable std::vector<std::string> lookups;
    std::vector<std::pair<int32_t, float>> played;
};

// Two planes on one image. The px, py and a given here are added to any given where a frame uses
// the plane, so body's px of 1 plus a frame's 3 gives 4.
const char* const Planes = R"(<File path="Tex/Chara/c.png">
    <Plane name="body" x="10" y="0" w="32" h="48" px="1" py="2" a="0.5"/>
    <Plane name="arm" x="0" y="48" w="16" h="16"/>
  </File>)";

// Wraps action XML into a character of size 32 and hight 48 that carries the shared plane file
// above.
std::string Character(const std::string& actions)
{
    return std::string("<Chara size=\"32\" hight=\"48\">") + Planes + actions + "</Chara>";
}

class CharaDefTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The previous game folder is saved so TearDown can restore it; every path in the
        // definitions resolves under the temporary folder.
        saved = GameFolder();
        SetGameFolder(folder.Path());
        folder.Write("Tex/Chara/c.png", "image");
        hub.SetDevice(device.get());
        hub.Images().SetLoader(images.Loader());
    }
    void TearDown() override { SetGameFolder(saved); }

    std::shared_ptr<GfxTexture> Image() { return hub.Images().Get("Tex/Chara/c.png").texture; }

    void Write(const std::string& name, const std::string& xml) { folder.Write("Tex/Chara/" + name + ".xml", xml); }

    // Writes the XML as "c", loads it into a new definition and checks the HRESULT. The definition
    // is returned whatever the result, so failing cases can still check that nothing was kept.
    RefPtr<CharaDef> Load(const std::string& xml, HRESULT expected = S_OK)
    {
        Write("c", xml);
        RefPtr<CharaDef> definition(new CharaDef(actions, hub.PlaneSets()));
        EXPECT_EQ(definition->LoadByName(device.get(), "c"), expected);
        return definition;
    }

    // Looks up an action name, adding it if new, so ids match those the definition registered
    // while loading.
    int32_t Id(const char* name) { return actions.FindOrAdd(name); }

    TempFolder folder;
    std::filesystem::path saved;
    std::unique_ptr<NullGfxDevice> device = tests::MakeNullDevice();
    tests::FakeImages images; // its loader is used by the hub's threads until the hub is gone
    ResourceHub hub;          // plane files and images come from its caches
    NameRegistry actions;
};

TEST_F(CharaDefTest, DirectionsSweepBandsAndMirroredCopies)
{
    RefPtr<CharaDef> c = Load(Character(R"(
      <Action name="move">
        <Direction min="0" max="0.5" as="0.1" ae="0.4">
          <Time min="0" max="100"><Plane name="body" px="3"/><Plane x="4" y="-24" w="24" h="20" px="8" py="-20" a="0.25"/></Time>
        </Direction>
        <Direction min="0.5" max="1.5"/>
        <Direction rev="0.25" min="1.5" max="1.75" as="0.3" ae="0.3"/>
      </Action>)"));
    EXPECT_EQ(c->Size(), 32.0f);
    EXPECT_EQ(c->Hight(), 48.0f);
    EXPECT_EQ(c->Name(), "c");

    // Angle 0.2 lies in the first band, which gives as and ae of its own, so they are used and
    // flagged; the length is the max of its last time, 100.
    CharaDirectionInfo given = c->GetDirectionInfo(Id("move"), 0.2f);
    EXPECT_EQ(given.as, 0.1f);
    EXPECT_EQ(given.ae, 0.4f);
    EXPECT_TRUE(given.flag);
    EXPECT_EQ(given.length, 100);
    // The second band has neither as nor ae, so both fall back to its min and max, the flag is
    // off, and with no times the length is 0.
    CharaDirectionInfo whole = c->GetDirectionInfo(Id("move"), 1.0f);
    EXPECT_EQ(whole.as, 0.5f);
    EXPECT_EQ(whole.ae, 1.5f);
    EXPECT_FALSE(whole.flag);
    EXPECT_EQ(whole.length, 0);
    // No band holds angle 2.0, so an empty info comes back.
    CharaDirectionInfo none = c->GetDirectionInfo(Id("move"), 2.0f);
    EXPECT_EQ(none.length, 0);
    EXPECT_EQ(none.ae, 0.0f);

    // The earlier direction 0.5..1.5 does not hold 0.25; 0..0.5 does and is mirrored.
    CharaDirectionInfo mirrored = c->GetDirectionInfo(Id("move"), 1.6f);
    EXPECT_EQ(mirrored.as, 1.5f);
    EXPECT_EQ(mirrored.ae, 1.75f);
    EXPECT_FALSE(mirrored.flag);
    EXPECT_EQ(mirrored.length, 100);
    const CharaTime& frame = c->GetFrame(Id("move"), 1.6f, 0);
    ASSERT_EQ(frame.entries.size(), 2u);
    const PlaneEntry& body = frame.entries[0];
    // Mirroring flips the sign of width, px and a but keeps x, h and py: body's px of 1 + 3 = 4
    // becomes -4 and its a of 0.5 becomes -0.5.
    EXPECT_EQ(body.plane.x, 10);
    EXPECT_EQ(body.plane.w, -32);
    EXPECT_EQ(body.plane.h, 48);
    EXPECT_EQ(body.plane.px, -4);
    EXPECT_EQ(body.plane.py, 2);
    EXPECT_EQ(body.plane.a, -0.5f);
    EXPECT_EQ(body.texture, Image());
    EXPECT_TRUE(body.texture);
    EXPECT_FALSE(body.attach);
    // A plane with no name is an attachment point and has no texture.
    const PlaneEntry& hand = frame.entries[1];
    EXPECT_TRUE(hand.attach);
    EXPECT_EQ(hand.texture, nullptr);
    EXPECT_EQ(hand.plane.w, -24);
    EXPECT_EQ(hand.plane.px, -8);
    EXPECT_EQ(hand.plane.py, -20);
    EXPECT_EQ(hand.plane.a, -0.25f);
}

TEST_F(CharaDefTest, FrameLookupByTime)
{
    RefPtr<CharaDef> c = Load(Character(R"(
      <Action name="stop"><Direction min="0" max="2">
        <Time min="0" max="100"><Plane name="body"/></Time>
        <Time min="100" max="200"><Plane name="arm"/></Time>
      </Direction></Action>
      <Action name="gap"><Direction min="0" max="2">
        <Time min="10" max="20"><Plane name="body"/></Time><Time min="30" max="40"><Plane name="arm"/></Time>
      </Direction></Action>
      <Action name="empty"><Direction min="0" max="2"/></Action>)"));
    struct Case {
        const char* action;
        float angle;
        uint32_t time;
        int32_t frameMin; // -1: the default frame
    };
    // Time wraps by the last frame's max, 200 for "stop": 250 becomes 50, in the frame from 0. A
    // time inside no frame, such as 25 in "gap", gives the first frame. An angle of exactly 2.0 is
    // outside the band 0..2, so "stop" falls back to the default frame, as do an action without
    // times and an unknown action.
    const Case cases[] = {
        {"stop", 1.0f, 50, 0},   {"stop", 1.0f, 150, 100}, {"stop", 1.0f, 250, 0},
        {"stop", 1.0f, 4294967199u, 100}, // unsigned: 4294967199 mod 200 = 199
        {"gap", 0.0f, 25, 10},            // inside no frame: the first
        {"gap", 1.0f, 35, 30},   {"stop", 2.0f, 0, -1},    {"empty", 1.0f, 0, -1},
        {"absent", 1.0f, 0, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.action) + " at " + std::to_string(k.time));
        const CharaTime& frame = c->GetFrameByName(k.action, k.angle, k.time);
        if (k.frameMin < 0) {
            EXPECT_EQ(&frame, &c->DefaultFrame());
        } else {
            EXPECT_EQ(frame.min, k.frameMin);
        }
    }
    // The default frame copies the first frame of "stop" (there is no "image").
    EXPECT_EQ(c->DefaultFrame().max, 100);
    ASSERT_EQ(c->DefaultFrame().entries.size(), 1u);
    EXPECT_EQ(c->DefaultFrame().entries[0].plane.x, 10);
}

TEST_F(CharaDefTest, SweepMakesInBetweenFrames)
{
    // The second frame's sweep of 100 fills the gap from 100 to 300 with generated frames.
    RefPtr<CharaDef> c = Load(Character(R"(
      <Action name="attack"><Direction min="0" max="2">
        <Time min="0" max="100"><Plane name="body" px="-1" py="0" a="-0.5"/><Plane name="arm"/></Time>
        <Time min="300" max="400" sweep="100"><Plane name="body" px="99" py="-10" a="0.5"/></Time>
      </Direction></Action>
      <Action name="long"><Direction min="0" max="2">
        <Time min="0" max="10"><Plane name="arm"/></Time>
        <Time min="2000000000" max="2000000010" sweep="1"><Plane name="arm" px="1000"/></Time>
      </Direction></Action>)"));
    // body px starts at 1 + -1 = 0 and ends at 1 + 99 = 100.
    struct Case {
        uint32_t time;
        int32_t frameMin;
        int32_t frameMax;
        int32_t px;
        int32_t py;
        float a;
        size_t entries;
    };
    // Body starts at px 0, py 2, a 0 and ends at px 100, py 2 - 10 = -8, a 0.5 + 0.5 = 1. Time 250
    // lands halfway through the gap, giving px 50, py -3 and a 0.5, and the arm is kept there
    // because it has no partner to move toward. At 150 the start values still hold, and at 350
    // only the single entry of the last frame remains.
    const Case cases[] = {
        {50, 0, 100, 0, 2, 0.0f, 2},
        {150, 0, 200, 0, 2, 0.0f, 2},
        {250, 100, 300, 50, -3, 0.5f, 2}, // only the first entry has a partner in the next frame
        {350, 300, 400, 100, -8, 1.0f, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.time);
        const CharaTime& frame = c->GetFrame(Id("attack"), 1.0f, k.time);
        EXPECT_EQ(frame.min, k.frameMin);
        EXPECT_EQ(frame.max, k.frameMax);
        ASSERT_EQ(frame.entries.size(), k.entries);
        EXPECT_EQ(frame.entries[0].plane.px, k.px);
        EXPECT_EQ(frame.entries[0].plane.py, k.py);
        EXPECT_FLOAT_EQ(frame.entries[0].plane.a, k.a);
        if (k.entries == 2) {
            EXPECT_EQ(frame.entries[1].plane.x, 0); // kept as in the frame before
        }
    }

    // A huge gap with a step of 1 makes a bounded number of frames that still
    // cover the gap.
    const CharaDirection* direction = c->FindDirection(Id("long"), 1.0f);
    ASSERT_NE(direction, nullptr);
    // Sweeping a gap of about two billion with a step of 1 would mean one frame per unit; the
    // count stays within MaxSweepFrames plus the two written frames.
    EXPECT_LE(direction->times.size(), static_cast<size_t>(CharaDef::MaxSweepFrames + 2));
    const CharaTime& middle = c->GetFrame(Id("long"), 1.0f, 1000000000);
    EXPECT_LE(middle.min, 1000000000);
    EXPECT_GT(middle.max, 1000000000);
    // Time one billion is about halfway through the gap, so the arm's px, running from 0 to 1000,
    // is near 500.
    EXPECT_NEAR(middle.entries[0].plane.px, 500, 5);
}

TEST_F(CharaDefTest, ActionsCopyFromEarlierOnesAndPlayTheirSounds)
{
    // "waza" copies "attack" and adds a second band, while "cast" copies it and sets its own
    // sound. An action copying an unknown source and an action with no name are both dropped, and
    // a second "attack" replaces the first, which leaves three actions.
    RefPtr<CharaDef> c = Load(Character(R"(
      <Action name="attack" sound="swing"><Direction min="0" max="1"><Time min="0" max="10"><Plane name="body"/></Time></Direction></Action>
      <Action name="waza" src="attack"><Direction min="1" max="2"><Time min="0" max="10"><Plane name="arm"/></Time></Direction></Action>
      <Action name="cast" src="attack" sound="boom"/>
      <Action name="lost" src="nowhere"/>
      <Action sound="swing"/>
      <Action name="attack" sound="swing"><Direction min="0" max="2"><Time min="0" max="20"><Plane name="gone"/></Time></Direction></Action>)"));
    EXPECT_FALSE(c->HasAction(Id("lost")));
    EXPECT_EQ(c->Actions().size(), 3u);
    // The later "attack" replaced the first; a missing plane gives an empty entry.
    const CharaTime& attack = c->GetFrame(Id("attack"), 1.5f, 0);
    EXPECT_EQ(attack.max, 20);
    EXPECT_EQ(attack.entries[0].plane.w, 0);
    EXPECT_EQ(attack.entries[0].texture, nullptr);
    // "waza" still has the first attack's band with the 32-wide body, so the copy is made when the
    // copying action is read, before "attack" is replaced.
    EXPECT_EQ(c->GetFrame(Id("waza"), 0.5f, 0).entries[0].plane.w, 32);
    EXPECT_EQ(c->GetFrame(Id("waza"), 1.5f, 0).entries[0].plane.w, 16);

    Sounds sounds;
    // "waza" takes the sound "swing" from its source, which resolves to 7 and plays at the given
    // position's x.
    EXPECT_TRUE(c->PlayActionSound(sounds, Id("waza"), {3, 0, 0}));
    EXPECT_TRUE(c->PlayActionSound(sounds, Id("waza"), {4, 0, 0}));
    EXPECT_FALSE(c->PlayActionSound(sounds, Id("cast"), {}));
    EXPECT_FALSE(c->PlayActionSound(sounds, Id("cast"), {}));
    EXPECT_FALSE(c->PlayActionSound(sounds, Id("lost"), {}));
    // "boom" fails to resolve but is looked up only once over two plays, and "lost", which was
    // never added, looks up nothing.
    EXPECT_EQ(sounds.lookups, (std::vector<std::string>{"swing", "boom"})); // each looked up once
    EXPECT_EQ(sounds.played, (std::vector<std::pair<int32_t, float>>{{7, 3.0f}, {7, 4.0f}}));
    EXPECT_FALSE(c->PlaySlotSound(sounds, 9, {}));
}

TEST_F(CharaDefTest, LoadFailures)
{
    struct Case {
        const char* name;
        std::string xml;
        HRESULT result;
    };
    // Each malformed, incomplete or looping file makes the load fail with the given HRESULT. An
    // image that cannot be found gives E_POINTER rather than E_FAIL.
    const Case cases[] = {
        {"no planes", "<Chara><Action name=\"stop\"/></Chara>", E_FAIL},
        {"missing image", R"(<Chara><File path="Tex/none.png"><Plane name="a"/></File></Chara>)", E_POINTER},
        {"only unnamed planes", R"(<Chara><File path="Tex/Chara/c.png"><Plane x="1"/></File></Chara>)", E_FAIL},
        {"malformed", "<Chara>", E_FAIL},
        {"missing plane file", R"(<Chara><File src="Tex/none.xml"/><Action name="stop"/></Chara>)", E_FAIL},
        {"includes itself", R"(<Chara><File src="Tex/Chara/c.xml"/><Action name="stop"/></Chara>)", E_FAIL},
        {"plane file includes itself", R"(<Chara><File src="Tex/self.xml"/><Action name="stop"/></Chara>)", E_FAIL},
        {"plane files include each other", R"(<Chara><File src="Tex/ping.xml"/><Action name="stop"/></Chara>)",
         E_FAIL},
    };
    const char* const planeOfC = "<File path='Tex/Chara/c.png'><Plane name='a'/></File>";
    // self.xml names itself, and ping.xml and pong.xml name each other, so loading must stop on
    // these loops.
    folder.Write("Tex/self.xml", std::string("<P>") + planeOfC + "<File src='Tex/self.xml'/></P>");
    folder.Write("Tex/ping.xml", std::string("<P>") + planeOfC + "<File src='Tex/pong.xml'/></P>");
    folder.Write("Tex/pong.xml", std::string("<P>") + planeOfC + "<File src='Tex/ping.xml'/></P>");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        RefPtr<CharaDef> c = Load(k.xml, k.result);
        EXPECT_TRUE(c->Actions().empty());
    }
    RefPtr<CharaDef> c(new CharaDef(actions, hub.PlaneSets()));
    EXPECT_EQ(c->LoadByName(device.get(), "absent"), E_FAIL);
    // A name that leads out of the character folder is refused like a missing one, and the
    // definition's name stays empty.
    EXPECT_EQ(c->LoadByName(device.get(), "../../etc/passwd"), E_FAIL);
    EXPECT_EQ(c->Name(), "");
}

TEST_F(CharaDefTest, PlanesComeFromOtherPlaneFilesThroughTheCache)
{
    folder.Write("Tex/b.png", "image b");
    folder.Write("Tex/Parts.xml", R"(<P><File path="Tex/b.png">
        <Plane name="body" x="1" w="8" h="8"/><Plane name="shield" x="70" y="5" w="12" h="14" px="-3"/>
      </File></P>)");
    // The file's own File after the source replaces its "body".
    const std::string xml = R"(<Chara><File src="Tex/Parts.xml"/><File path="Tex/Chara/c.png">
        <Plane name="body" x="10" w="32" h="48"/></File>
      <Action name="stop"><Direction min="0" max="2">
        <Time min="0" max="10"><Plane name="body"/><Plane name="shield" px="1"/></Time>
      </Direction></Action></Chara>)";
    RefPtr<CharaDef> c = Load(xml);
    const CharaTime& frame = c->GetFrameByName("stop", 1.0f, 0);
    ASSERT_EQ(frame.entries.size(), 2u);
    EXPECT_EQ(frame.entries[0].plane.x, 10);
    EXPECT_EQ(frame.entries[0].texture, Image());
    EXPECT_EQ(frame.entries[1].plane.x, 70);
    EXPECT_EQ(frame.entries[1].plane.h, 14);
    // The shield's px of -3 from the plane file plus the frame's 1 gives -2, and its texture comes
    // from the plane file's own image.
    EXPECT_EQ(frame.entries[1].plane.px, -2);
    EXPECT_EQ(frame.entries[1].texture, hub.Images().Get("Tex/b.png").texture);
    EXPECT_TRUE(frame.entries[1].texture);

    // The source file is read once, whatever number of definitions name it.
    RefPtr<SharedPlaneSet> parts = hub.PlaneSets().Find("Tex/Parts.xml");
    ASSERT_TRUE(parts);
    // The plane file on disk is emptied, yet loading again returns the same cached set, which
    // shows the file was read only once.
    folder.Write("Tex/Parts.xml", "<P/>");
    Load(xml);
    EXPECT_EQ(hub.PlaneSets().Find("Tex/Parts.xml"), parts);
}

class CharaCacheTest : public CharaDefTest {
protected:
    // The base fixture is built first, so actions and hub exist before the cache takes them. Slots
    // are set up before any definition is loaded.
    CharaCacheTest() : cache(actions, hub.PlaneSets())
    {
        cache.SetDevice(device.get());
        cache.InitSlots();
    }
    CharaCache cache;
};

TEST_F(CharaCacheTest, SlotsFollowTheirFallbackChains)
{
    struct Case {
        const char* actions;
        std::vector<const char*> slotActions; // per slot, "" for none
    };
    // Each action list is mapped over the eight slots, with "" meaning an empty slot; a slot takes
    // the first action its chain finds in the definition. "image" fills slot 0 where "stop" is
    // missing, while "move" covers slots 2 to 7 once "stop" and "wait" hold the first two.
    const Case cases[] = {
        {"image/attack/damege", {"image", "", "attack", "", "damege", "attack", "", "damege"}},
        {"move/stop/wait", {"stop", "wait", "move", "move", "move", "move", "move", "move"}},
        {"dead/recover/waza", {"", "", "", "", "", "waza", "recover", "dead"}},
    };
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.actions);
        std::string xml;
        StringList names;
        names.Split(k.actions);
        for (size_t i = 0; i < names.Count(); ++i) {
            xml += "<Action name=\"" + names.At(i) +
                   "\"><Direction min=\"0\" max=\"2\"><Time min=\"0\" max=\"10\"><Plane name=\"body\"/></Time>"
                   "</Direction></Action>";
        }
        // Each case uses its own file name so the cache does not hand back an earlier definition.
        std::string name = "c" + std::to_string(n++);
        Write(name, Character(xml));
        RefPtr<CharaDef> c = cache.Get(name);
        ASSERT_TRUE(c);
        for (int slot = 0; slot < CharaDef::SlotCount; ++slot) {
            SCOPED_TRACE(slot);
            const char* expected = k.slotActions[slot];
            EXPECT_EQ(c->SlotAction(slot), *expected ? actions.Find(expected) : 0);
        }
    }
    RefPtr<CharaDef> last = cache.Get("c2");
    // In c2, slot 0 is empty and gives the default frame, while slot 7 has "dead".
    EXPECT_EQ(&last->GetSlotFrame(0, 1.0f, 0), &last->DefaultFrame());
    EXPECT_NE(&last->GetSlotFrame(7, 1.0f, 0), &last->DefaultFrame());
    // Slot numbers outside 0..7 give -1, and setting a slot fails when the index is out of range
    // or the action is absent from the definition.
    EXPECT_EQ(last->SlotAction(8), -1);
    EXPECT_EQ(last->SlotAction(-1), -1);
    EXPECT_FALSE(last->SetSlot(8, "dead"));
    EXPECT_FALSE(last->SetSlot(0, "stop"));

    // Slot names are matched case-sensitively, and "image" is a fallback only, not the name of a
    // slot.
    EXPECT_EQ(cache.SlotIndex("damege"), 4);
    EXPECT_EQ(cache.SlotIndex("stop"), 0);
    EXPECT_EQ(cache.SlotIndex("image"), -1);
    EXPECT_EQ(cache.SlotIndex("Stop"), -1);
}

TEST_F(CharaCacheTest, LoadsOnceKeepsHeldDefinitionsAcrossClearsAndPreloads)
{
    Write("hero", Character(R"(<Action name="stop"><Direction min="0" max="2"><Time min="0" max="10"><Plane name="body"/></Time></Direction></Action>)"));
    RefPtr<CharaDef> first = cache.Get("hero");
    ASSERT_TRUE(first);
    EXPECT_EQ(cache.Get("hero"), first);
    // Load returns false for a definition already held and for an empty name, Get fails for a file
    // that does not exist, and Find never loads.
    EXPECT_FALSE(cache.Load("hero"));
    EXPECT_FALSE(cache.Load(""));
    EXPECT_FALSE(cache.Get("nobody"));
    EXPECT_FALSE(cache.Find("nobody"));

    // Clear drops the cache's references only: the definition held outside keeps working with a
    // count of 1, and the next Get loads a new object.
    cache.Clear();
    EXPECT_FALSE(cache.Find("hero"));
    EXPECT_EQ(first->RefCount(), 1);
    EXPECT_EQ(first->SlotAction(0), actions.Find("stop"));
    RefPtr<CharaDef> again = cache.Get("hero");
    EXPECT_TRUE(again);
    EXPECT_FALSE(again == first);

    Write("slime", Character(""));
    // Push queues the load on another thread, so Find is polled every 5 ms for up to 2 seconds.
    cache.Push("slime");
    for (int i = 0; i < 400 && !cache.Find("slime"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(cache.Find("slime"));
}

} // namespace
} // namespace vorn2
