// The effect manager's walk, clear, caps and spawns, the registry and its
// MP costs.

#include "EffectTestSupport.h"

#include "effects/BattleEffectField.h"
#include "effects/BlastBases.h"
#include "effects/Blasts.h"
#include "platform/DataPath.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace vorn2 {
namespace {

using test::EffectFixture;
using test::PlacedUnit;

// An effect that counts its steps and ends, and may spawn a child at its end.
class ProbeEffect : public Effect {
public:
    // The life starts at the step count; 0 leaves it without life.
    explicit ProbeEffect(EffectManager& manager, int steps = 1) : Effect(manager) { life = steps; }
    // Takes the owner and both points, and reports success only when there is an owner.
    bool Launch(BattleUnit* unit, const Vec3& from, const Vec3& to) override
    {
        TakeOwner(unit);
        pos = from;
        target = to;
        return unit != nullptr;
    }
    bool Tick() override
    {
        // Counted before the base Tick decides whether the effect lives on.
        ++ticks;
        return Effect::Tick();
    }
    void OnEnd() override
    {
        ++ends;
        // The hook lets a test spawn or add effects from inside the manager's walk.
        if (onEnd)
            onEnd();
    }
    int ticks = 0;
    int ends = 0;
    std::function<void()> onEnd;
};

class EffectManagerTest : public ::testing::Test, public EffectFixture {};

TEST_F(EffectManagerTest, AChildAddedDuringTheWalkStepsInTheSameStep)
{
    RefPtr<ProbeEffect> parent(new ProbeEffect(manager));
    RefPtr<ProbeEffect> child(new ProbeEffect(manager, 2));
    parent->onEnd = [&] { manager.Add(child); };
    ASSERT_TRUE(manager.Add(parent));
    // The parent ends on its only tick and adds the child, which ticks once in this same step; its
    // life of 2 keeps it live until the next.
    manager.Step();
    EXPECT_EQ(parent->ends, 1);
    EXPECT_EQ(child->ticks, 1);
    ASSERT_EQ(manager.Live().size(), 1u);
    manager.Step();
    EXPECT_TRUE(manager.Live().empty());
    EXPECT_EQ(child->ends, 1);
}

TEST_F(EffectManagerTest, ARootEffectWithoutLifeEndsOnItsFirstTickWithOneEnd)
{
    RefPtr<ProbeEffect> effect(new ProbeEffect(manager, 0));
    manager.Add(effect);
    manager.Step();
    // A life of 0 reads -1 after the tick that ended it, and OnEnd ran exactly once.
    EXPECT_EQ(effect->Life(), -1);
    EXPECT_EQ(effect->ends, 1);
    EXPECT_TRUE(manager.Live().empty());
}

TEST_F(EffectManagerTest, MarkHitIsTrueOnceForAUnit)
{
    PlacedUnit& unit = Place(1, {});
    RefPtr<ProbeEffect> effect(new ProbeEffect(manager));
    // Null never counts; the first mark of a unit is true and any later one false.
    EXPECT_FALSE(effect->MarkHit(nullptr));
    EXPECT_TRUE(effect->MarkHit(&unit));
    EXPECT_FALSE(effect->MarkHit(&unit));
}

TEST_F(EffectManagerTest, StartFromToAimsFromMiddleToMiddle)
{
    PlacedUnit& from = Place(1, {0, 0, 0});
    PlacedUnit& to = Place(2, {50, 0, 10});
    from.SetHeight(32.0f);
    to.SetHeight(20.0f);
    RefPtr<ProbeEffect> effect(new ProbeEffect(manager));
    ASSERT_TRUE(effect->StartFromTo(&from, &to));
    // Each end sits at half its unit's height above the feet: 0 + 32 / 2 = 16 and 10 + 20 / 2 =
    // 20.
    EXPECT_FLOAT_EQ(effect->Position().z, 16.0f);
    EXPECT_FLOAT_EQ(effect->Target().z, 20.0f);
    // A missing target fails the start.
    EXPECT_FALSE(effect->StartFromTo(&from, nullptr));
}

// A clear from inside a hit (a kill whose trigger changes the mode) while
// the list is walked.
TEST_F(EffectManagerTest, AClearFromInsideAHitEndsTheWalkSafely)
{
    PlacedUnit& owner = Place(1, {});
    Place(2, {10, 0, 0});
    for (int i = 0; i < 3; ++i) {
        RefPtr<Effect> blast(new BurstEffect(manager));
        ASSERT_TRUE(blast->StartAt(&owner));
        manager.Add(blast);
    }
    // The first burst's hit clears the list mid-walk; the remaining two bursts must not tick, and
    // the next step finds nothing left.
    field.onHit = [&] { manager.Clear(); };
    manager.Step();
    EXPECT_TRUE(manager.Live().empty());
    EXPECT_EQ(field.hits.size(), 1u);
    field.onHit = nullptr;
    manager.Step();
    EXPECT_EQ(field.hits.size(), 1u);
}

TEST_F(EffectManagerTest, SpawnsAddOnlyWhatStarted)
{
    PlacedUnit& alive = Place(1, {});
    PlacedUnit& dead = Place(1, {}, 0.0f);
    // A unit with no HP gets neither an erase nor any light bits.
    EXPECT_FALSE(manager.SpawnErase(dead));
    EXPECT_EQ(manager.SpawnLightbits(dead, 5), 0);
    EXPECT_TRUE(manager.Live().empty());

    EXPECT_TRUE(manager.SpawnErase(alive));
    EXPECT_EQ(manager.SpawnLightbits(alive, 5), 5);
    // One erase plus five light bits gives six live effects.
    EXPECT_EQ(manager.Live().size(), 6u);

    // A self bomb needs both a power and the second value; with either at 0 nothing is added, even
    // for the dying unit.
    EXPECT_FALSE(manager.SpawnSelfBomb(dead, 1.5f, 0.0f));
    EXPECT_FALSE(manager.SpawnSelfBomb(dead, 0.0f, 64.0f));
    EXPECT_EQ(manager.Live().size(), 6u);
    // The dying unit's blast goes off although it has no HP left.
    EXPECT_TRUE(manager.SpawnSelfBomb(dead, 1.5f, 64.0f));
    EXPECT_EQ(manager.Live().size(), 7u);
}

TEST_F(EffectManagerTest, ClearDropsEffectsNumbersAndIconsButKeepsTheRegistry)
{
    manager.RegisterAll();
    PlacedUnit& unit = Place(1, {});
    manager.SpawnErase(unit);
    manager.Numbers().Add(12, unit.Position(), NumberColour::White, 0);
    manager.Clear();
    EXPECT_TRUE(manager.Live().empty());
    EXPECT_TRUE(manager.Numbers().Entries().empty());
    // The registry survives the clear, so creators stay findable.
    EXPECT_NE(manager.FindCreator("burst"), nullptr);
}

TEST_F(EffectManagerTest, LiveEffectsAreCapped)
{
    PlacedUnit& unit = Place(1, {});
    testing::internal::CaptureStderr();
    size_t added = 0;
    // One attempt past the cap: exactly MaxLiveEffects succeed and the last is refused with a
    // report.
    for (size_t i = 0; i <= EffectManager::MaxLiveEffects; ++i)
        added += manager.SpawnErase(unit) ? 1 : 0;
    const std::string reported = testing::internal::GetCapturedStderr();
    EXPECT_EQ(added, EffectManager::MaxLiveEffects);
    EXPECT_NE(reported.find("too many live effects"), std::string::npos);
    // Reported once only.
    testing::internal::CaptureStderr();
    manager.SpawnErase(unit);
    EXPECT_TRUE(testing::internal::GetCapturedStderr().empty());
}

TEST_F(EffectManagerTest, SpawnsInOneStepAreCapped)
{
    PlacedUnit& unit = Place(1, {});
    RefPtr<ProbeEffect> chain(new ProbeEffect(manager));
    int spawned = 0;
    chain->onEnd = [&] {
        // Ten attempts beyond the per-step cap, all inside one end hook, so all fall in the same
        // step.
        for (int i = 0; i < EffectManager::MaxAddsPerStep + 10; ++i)
            spawned += manager.SpawnErase(unit) ? 1 : 0;
    };
    manager.Add(chain);
    testing::internal::CaptureStderr();
    manager.Step();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("spawned in one step"), std::string::npos);
    // Exactly the cap succeeds; the rest are refused with a report.
    EXPECT_EQ(spawned, EffectManager::MaxAddsPerStep);
}

class EffectRegistryTest : public ::testing::Test, public EffectFixture {
protected:
    // Points the game folder at the temporary folder, so the files written here are the ones read.
    void SetUp() override { SetGameFolder(folder.Path()); }
    void TearDown() override { SetGameFolder(previousFolder); }
    void WriteAttackObj(const std::string& text)
    {
        std::filesystem::create_directories(folder.Path() / "System");
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before any manager reads it.
        std::ofstream(folder.Path() / "System" / "AttackObj.xml") << text;
    }
    // Captured when the fixture is built, before SetUp changes the folder, so TearDown can restore
    // it.
    const std::filesystem::path previousFolder = GameFolder();
    tests::TempFolder folder;
};

TEST_F(EffectRegistryTest, NamesAreExactAndCaseSensitive)
{
    manager.RegisterAll();
    for (const char* name : {"burst", "bwave", "b_edge", "halfmoon", "b_flare", "wnoise", "splash", "shockwave",
                             "sickle", "dslash", "crimson", "healmist"})
        EXPECT_NE(manager.FindCreator(name), nullptr) << name;
    // Matching is exact: a different case, a trailing space or an empty name finds nothing, and
    // selfbomb has no creator.
    for (const char* name : {"Burst", "SPLASH", "burst ", "", "selfbomb"})
        EXPECT_EQ(manager.FindCreator(name), nullptr) << name;
    const RefPtr<Effect> made = manager.Create("sickle");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->Kind(), "sickle");
}

TEST_F(EffectRegistryTest, ObjCostsGrowFivePercentALevel)
{
    WriteAttackObj(R"(<AttackObj>
  <Obj name="splash" mp="3"/>
  <Obj name="splash" mp="8"/>
  <Obj mp="99"/>
  <Obj name="unknown" mp="5"/>
</AttackObj>)");
    // Made after the file is written, so it reads these entries.
    EffectManager costed(field, AttackObjTable::DefaultPath);
    costed.RegisterAll();
    const EffectCreator* splash = costed.FindCreator("splash");
    ASSERT_NE(splash, nullptr);
    // The later of the two splash entries wins, giving 8.
    EXPECT_FLOAT_EQ(splash->CostAt(0), 8.0f);
    // Growth is linear: 8 * (1 + 0.05 * 10) = 12.
    EXPECT_FLOAT_EQ(splash->CostAt(10), 12.0f);
    // A name not in the file costs nothing at any level.
    EXPECT_FLOAT_EQ(costed.FindCreator("burst")->CostAt(10), 0.0f);
    EXPECT_FLOAT_EQ(costed.AttackObjects().FindMp("unknown"), 5.0f);
    // An entry without a name is not stored under the empty name.
    EXPECT_EQ(costed.AttackObjects().Costs().count(""), 0u);
}

TEST_F(EffectRegistryTest, WithoutTheFileEveryNameCostsNothing)
{
    manager.RegisterAll();
    for (const std::string& name : manager.Names())
        EXPECT_EQ(manager.FindCreator(name)->MpCost(), 0.0f) << name;
}

TEST_F(EffectRegistryTest, WeaponsLaunchAndSpecialsFireWithTheDisplayShake)
{
    manager.RegisterAll();
    PlacedUnit& mage = Place(1, {0, 0, 0});
    PlacedUnit& target = Place(2, {50, 0, 0});
    const EffectCreator& splash = *manager.FindCreator("splash");
    ASSERT_TRUE(manager.LaunchEffect(splash, {2.0f, 30.0f, 0}, mage, target));
    ASSERT_EQ(manager.Live().size(), 1u);
    const Effect& launched = *manager.Live().front();
    EXPECT_EQ(launched.Kind(), "splash");
    EXPECT_EQ(launched.Owner(), &mage);
    EXPECT_FLOAT_EQ(launched.Power(), 2.0f);
    EXPECT_FLOAT_EQ(launched.Target().x, 50.0f);
    // A weapon launch leaves the display still.
    EXPECT_EQ(field.shakeMs, 0.0);

    struct Case {
        float hp;
        float shake;
        bool fired;
        float shownShake;
    };
    // A living mage fires, and a shake above 0 shows for 512 ms; a shake of 0 fires without
    // showing; a dead mage fires nothing and shows nothing.
    const Case cases[] = {{100.0f, 4.0f, true, 4.0f}, {100.0f, 0.0f, true, 0.0f}, {0.0f, 4.0f, false, 0.0f}};
    const EffectCreator& burst = *manager.FindCreator("burst");
    for (const Case& c : cases) {
        manager.Clear();
        field.shakeStrength = 0.0f;
        field.shakeMs = 0.0;
        mage.SetHp(c.hp);
        EXPECT_EQ(manager.FireSpecial(burst, {1.0f, 0.0f, 0}, mage, c.shake), c.fired) << c.hp << " " << c.shake;
        EXPECT_EQ(manager.Live().size(), c.fired ? 1u : 0u);
        EXPECT_EQ(field.shakeStrength, c.shownShake);
        EXPECT_EQ(field.shakeMs, c.shownShake > 0.0f ? 512.0 : 0.0);
    }
}

// Every live effect is named: by the registry name it was made under, or a
// piece by its family, the registry name of its class or the class's word.
TEST_F(EffectRegistryTest, EveryLiveEffectIsNamedByItsRegistryNameOrItsFamily)
{
    // Besides a cost, two Ex entries whose names, ring and bits, can then be created like
    // registered ones.
    WriteAttackObj(R"(<AttackObj><Obj name="f" mp="1"/>
  <Ex name="ring" type="circle" speed="150" range="20"/>
  <Ex name="bits" type="bit" range="12" ex="count/2"/>
</AttackObj>)");
    manager.RegisterAll();
    // Five more units on the target's side are spread out, so effects that seek further targets
    // find some.
    PlacedUnit& mage = Place(0, {0, 0, 0});
    PlacedUnit& aim = Place(1, {40, 0, 0});
    for (int i = 1; i < 6; ++i)
        Place(1, {40.0f + 30.0f * static_cast<float>(i), 10.0f * static_cast<float>(i % 3), 0.0f});

    struct Case {
        const char* launched;
        const char* piece; // a family every use shows; null: only the registry name
    };
    std::vector<Case> cases = {{"b", "heatblast"},   {"ball", "b_flare"},   {"w", "waterblast"},
                               {"d", "drainshot"},   {"roket", "selfbomb"}, {"lightning", "t"},
                               {"a_rain", "rainarrow"}, {"d_rain", "dshot"}, {"comet", "heatblast"},
                               {"feather", "wnoise"}, {"fcircle", "blazeshot"}, {"hellfire", "hellshot"},
                               {"dblaze", "dblazeshot"}, {"waterbit", "waterbitshot"}, {"noah", "noahsplash"},
                               {"ring", "ring"},     {"bits", "bits"}};
    const std::vector<std::string> names = manager.Names();
    // Every registered name is also run, with no family required; only its pieces' names are
    // checked.
    for (const std::string& name : names)
        cases.push_back({name.c_str(), nullptr});

    for (const Case& c : cases) {
        manager.Clear();
        mage.SetHp(100.0f);
        const RefPtr<Effect> effect = manager.Create(c.launched);
        ASSERT_TRUE(effect) << c.launched;
        effect->SetParam({1.0f, 100.0f, 3});
        // As a weapon launches it.
        if (effect->StartFromTo(&mage, &aim))
            manager.Add(effect);
        std::set<std::string> seen;
        // At most 300 steps; every live effect is named before each step, so the pieces made
        // during the run are seen too.
        for (int step = 0; step < 300 && !manager.Live().empty(); ++step) {
            for (const RefPtr<Effect>& live : manager.Live()) {
                EXPECT_FALSE(live->Name().empty()) << "a piece of " << c.launched;
                seen.insert(live->Name());
            }
            manager.Step();
        }
        if (c.piece) {
            EXPECT_TRUE(seen.contains(c.piece)) << c.launched << " shows no " << c.piece;
        }
    }
}

TEST(EffectModelNameTest, NamesLeavingTheModelFolderAreRefused)
{
    struct Case {
        const char* name;
        bool plain;
    };
    // Only bare names are plain: empty names, either slash, and any "..", even inside a name, are
    // refused.
    const Case cases[] = {{"flare", true}, {"b_edge", true}, {"", false}, {"../Save/File01", false},
                          {"sub/flare", false}, {"sub\\flare", false}, {"..", false}, {"a..b", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsPlainModelName(c.name), c.plain) << c.name;
}

} // namespace
} // namespace vorn2
