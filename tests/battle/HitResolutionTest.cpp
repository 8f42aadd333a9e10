// Hits, heals and drains between units, kills with their money, morale and
// experience, and a battle cleared from inside a hit.

#include "battle/HitResolution.h"

#include "battle/FightFixture.h"
#include "graphics/Canvas.h"
#include "graphics/GraphicsTestSupport.h"
#include "roster/MemberGrowth.h"

#include <map>

namespace vorn2::test {
namespace {

// The zero vector passed as the knock argument of every hit in these tests.
const Vec3 NoKnock{};

// Adds to FightFixture two helpers: one that predicts the spread a seeded hit will draw, and one
// that reads back the numbers the effects layer was asked to show.
class HitTest : public FightFixture {
protected:
    // The spread the next hit draws after its evasion roll.
    float NextSpread()
    {
        // This draw is thrown away because the hit spends its first draw on evasion. The value
        // below matches the hit's spread only when the generator is reseeded to the same value
        // before the hit.
        Random();
        // Maps a draw in [0, RandomMax] onto [0.9, 1.0]. A draw of 0 gives 0.9, and a draw of
        // RandomMax gives 1.0.
        return 0.9f + 0.1f * static_cast<float>(Random()) / static_cast<float>(RandomMax);
    }

    // Values of the shown numbers of one colour, in the order the entries hold them. An empty
    // result means no number of that colour was shown.
    std::vector<int64_t> ShownNumbers(NumberColour colour)
    {
        std::vector<int64_t> shown;
        for (const NumberEntry& entry : effects.Numbers().Entries()) {
            if (entry.colour == colour)
                shown.push_back(entry.Value());
        }
        return shown;
    }
};

// Expected damage is spread × BraveFactor × (power × atc − def) × factor, with power 2, atc 50 and
// def 10. For the plain case with brave 50 that is spread × 0.25 × 90, so between 20.25 and 22.5.
TEST_F(HitTest, DamageFollowsStatsMoraleAndSpread)
{
    const struct {
        const char* name;
        std::vector<std::pair<const char*, int>> attackerSkills;
        std::vector<std::pair<const char*, int>> targetSkills;
        float attackerHp;
        float brave;
        float factor; // of spread x BraveFactor x (power x atc - def)
    } cases[] = {
        {"plain", {}, {}, 100.0f, 50.0f, 1.0f},
        {"morale at the maximum", {}, {}, 100.0f, 100.0f, 1.0f},
        {"guard form of the target's leader doubles", {}, {{"gurd_form", 1}}, 100.0f, 50.0f, 2.0f},
        {"an attacker in overdrive deals 2 x (1 + 0.5)", {{"overdrive", 1}}, {}, 40.0f, 50.0f, 3.0f},
    };
    for (const auto& c : cases) {
        // Empties the field so that each case places its two units into a fresh battle.
        battle.Clear();
        BattleUnit* attacker = Place({.army = "user", .pason = "hero", .hp = 100.0f, .atc = 50.0f,
            .skills = c.attackerSkills});
        BattleUnit* target = Place({.hp = 1000.0f, .def = 10.0f, .at = {0.0f, 20.0f, 0.0f}, .skills = c.targetSkills});
        attacker->Paty()->SetBrave(c.brave);
        // Adds the difference to set HP exactly. The overdrive case goes 100 + (40 − 100) = 40.
        attacker->AddHp(c.attackerHp - attacker->Hp());
        // brave × 0.005: morale 50 gives 0.25, and morale 100 gives 0.5.
        EXPECT_FLOAT_EQ(HitPair(attacker, target).BraveFactor(), c.brave * 0.005f) << c.name;

        // Seeds once to predict the spread and again so that the hit draws the same sequence.
        SeedRandom(11);
        const float spread = NextSpread();
        SeedRandom(11);
        HitPair(attacker, target).HitPhysical(2.0f, NoKnock, 0.0f);
        // With morale at the maximum this is spread × 0.5 × 90 = 45 × spread. For overdrive it is
        // spread × 0.25 × 90 × 3 = 67.5 × spread.
        const float damage = spread * (c.brave * 0.005f) * (2.0f * 50.0f - 10.0f) * c.factor;
        EXPECT_NEAR(target->Hp(), 1000.0f - damage, 0.01f) << c.name;
    }
}

// Attack and magic of 10 against defence and magic of 100 leave no positive raw damage. Each
// landed hit therefore costs exactly the floor of 1, and each evaded one costs nothing and counts
// one erase.
TEST_F(HitTest, EvasionAndTheDamageFloor)
{
    enum Kind { Physical, Magic, Counterable };
    const struct {
        const char* name;
        std::vector<std::pair<const char*, int>> targetSkills;
        Kind kind;
        float lostPerHit;
        int erases;
    } cases[] = {
        {"defence above the attack costs exactly 1", {}, Physical, 1.0f, 0},
        {"avoid 100 avoids every physical hit", {{"avoid", 1}}, Physical, 0.0f, 5},
        {"avoid leaves magic hits", {{"avoid", 1}}, Magic, 1.0f, 0},
        {"counter 100 counters every counterable hit", {{"counter", 1}}, Counterable, 0.0f, 5},
        {"antimagic 100 voids every magic hit", {{"antimagic", 1}}, Magic, 0.0f, 5},
        {"antimagic leaves physical hits", {{"antimagic", 1}}, Physical, 1.0f, 0},
    };
    for (const auto& c : cases) {
        battle.Clear();
        // Zeroed for each case so that the count checked below covers only this case's five hits.
        effects.erases = 0;
        BattleUnit* attacker = Place({.army = "user", .pason = "hero", .atc = 10.0f, .mag = 10.0f});
        BattleUnit* target =
            Place({.hp = 500.0f, .def = 100.0f, .mag = 100.0f, .at = {0.0f, 20.0f, 0.0f}, .skills = c.targetSkills});
        for (int hit = 0; hit < 5; ++hit) {
            HitPair pair(attacker, target);
            // A hit that was evaded did not land.
            const bool lands = c.erases == 0;
            if (c.kind == Physical) {
                EXPECT_EQ(pair.HitPhysical(1.0f, NoKnock, 0.0f), lands) << c.name;
            } else if (c.kind == Magic) {
                EXPECT_EQ(pair.HitMagic(1.0f, NoKnock, 0.0f), lands) << c.name;
            } else {
                // The result of a counterable hit is not checked; HP, erases and the gauge show
                // what happened.
                pair.HitCounterable(1.0f, NoKnock, 0.0f);
            }
        }
        // Landing cases end at 500 − 5 × 1 = 495, and evading cases keep 500.
        EXPECT_FLOAT_EQ(target->Hp(), 500.0f - 5.0f * c.lostPerHit) << c.name;
        EXPECT_EQ(effects.erases, c.erases) << c.name;
        // Five white 1s when every hit lands, and none when all five are evaded.
        const std::vector<int64_t> expectedNumbers(c.lostPerHit > 0.0f ? 5 : 0, 1);
        EXPECT_EQ(ShownNumbers(NumberColour::White), expectedNumbers) << c.name;
        if (c.kind == Counterable) {
            EXPECT_EQ(target->Gauge(), 80000.0f) << "a counter fills the gauge";
        }
    }
}

// NaN damage still costs the floor of 1 per hit, so five hits take a 5-HP target to 0.
TEST_F(HitTest, NanDamageStillCostsTheFloor)
{
    BattleUnit* attacker = Place({.army = "user", .pason = "hero"});
    BattleUnit* target = Place({.hp = 5.0f, .at = {0.0f, 20.0f, 0.0f}});
    for (int hit = 0; hit < 5; ++hit)
        HitPair(attacker, target).ApplyDamage(std::numeric_limits<float>::quiet_NaN(), 0.0f, NoKnock);
    EXPECT_EQ(target->Hp(), 0.0f) << "five hits of NaN cost 1 each and the target falls";
    // The action state the fall leaves the unit in.
    EXPECT_EQ(target->ActionState(), 7);
}

// guts_life keeps a unit at 1 HP through any number of hits. revive brings a unit back once per
// battle and leaves its side's alive count unchanged.
TEST_F(HitTest, GutsAndReviveKeepTargetsStanding)
{
    BattleUnit* attacker = Place({.army = "user", .pason = "hero"});
    BattleUnit* gutsy = Place({.hp = 5.0f, .at = {0.0f, 20.0f, 0.0f}, .skills = {{"guts_life", 1}}});
    for (int hit = 0; hit < 10; ++hit)
        HitPair(attacker, gutsy).HitRatio(10.0f, NoKnock, 0.0f);
    EXPECT_EQ(gutsy->Hp(), 1.0f) << "guts_life 100: nobody falls";
    EXPECT_EQ(attacker->Record().kill, 0);

    BattleUnit* reviver = Place({.hp = 100.0f, .mp = 40.0f, .at = {0.0f, 40.0f, 0.0f}, .skills = {{"revive", 1}}});
    const int sidesAlive = battle.GetSide("ene").alive;
    // A ratio of 2 is enough to fell a 100-HP unit, so revive is what keeps it up.
    HitPair(attacker, reviver).HitRatio(2.0f, NoKnock, 0.0f);
    // 100 HP falls to 1, then gains half of its maximum 100, giving 51.
    EXPECT_EQ(reviver->Hp(), 51.0f) << "1 HP, then half its own maximum";
    // MP is already at its maximum of 40, so the extra half is clamped away.
    EXPECT_EQ(reviver->Mp(), 40.0f) << "half its maximum MP more, clamped";
    EXPECT_EQ(host.sounds, std::vector<std::string>{"heal"});
    EXPECT_EQ(effects.lightbits, 5);
    EXPECT_EQ(battle.GetSide("ene").alive, sidesAlive);

    HitPair(attacker, reviver).HitRatio(2.0f, NoKnock, 0.0f);
    // The second fatal hit finds the revival spent, so the unit falls and the alive count drops by
    // one.
    EXPECT_EQ(reviver->Hp(), 0.0f) << "one revival a battle";
    EXPECT_EQ(battle.GetSide("ene").alive, sidesAlive - 1);
    EXPECT_EQ(effects.selfBombs, 1) << "the fall asks for the self-bomb";
}

TEST_F(HitTest, CurseDrainAndKills)
{
    // A cursed target returns half of 100 damage, but never the last HP.
    BattleUnit* attacker = Place({.army = "user", .pason = "hero", .hp = 30.0f});
    BattleUnit* cursed = Place({.hp = 1000.0f, .at = {0.0f, 20.0f, 0.0f}, .skills = {{"curse", 1}}});
    // A ratio of 0.1 of 1000 HP is 100 damage. Half of it, 50, goes back to the attacker's 30 HP,
    // which stops at 1 instead of −20.
    HitPair(attacker, cursed).HitRatio(0.1f, NoKnock, 0.0f);
    EXPECT_EQ(cursed->Hp(), 900.0f);
    EXPECT_EQ(attacker->Hp(), 1.0f);

    // A drain on a target without MP drains none, hits, and heals the
    // attacker by what the target has left.
    BattleUnit* drained = Place({.hp = 40.0f, .mp = 0.0f, .def = 1000.0f, .at = {0.0f, 40.0f, 0.0f}});
    // Defence 1000 leaves the floor of 1, so 40 HP becomes 39.
    HitPair(attacker, drained).HitDrain(1.0f, NoKnock, 0.0f);
    EXPECT_EQ(drained->Hp(), 39.0f);
    // Nothing was drained, so no red number is shown.
    EXPECT_EQ(attacker->Hp(), 30.0f) << "1 + 39, clamped at the maximum 30";
    EXPECT_TRUE(ShownNumbers(NumberColour::Red).empty());

    // A kill: morale of both parties, the kill count and the mana eater.
    BattleUnit* eater = Place({.army = "user", .pason = "third", .mp = 100.0f, .skills = {{"m_eater", 1}}});
    // Takes MP from 100 to 10, leaving room for the mana eater's gain.
    eater->AddMp(-90.0f);
    BattleUnit* victim = Place({.hp = 10.0f, .mp = 60.0f, .at = {0.0f, 60.0f, 0.0f}});
    victim->Paty()->SetBrave(50.0f);
    eater->Paty()->SetBrave(50.0f);
    // The kill raises the killer's party morale from 50 to 52 and drops the victim's party morale
    // to its lowest, 0.01. The mana eater adds half of 60, giving 10 + 30 = 40.
    HitPair(eater, victim).HitRatio(1.0f, NoKnock, 0.0f);
    EXPECT_EQ(victim->Hp(), 0.0f);
    EXPECT_EQ(eater->Record().kill, 1);
    EXPECT_EQ(eater->Paty()->BraveValue(), 52.0f);
    EXPECT_EQ(victim->Paty()->BraveValue(), 0.01f) << "-5, and -100 for the fallen leader";
    EXPECT_EQ(eater->Mp(), 40.0f) << "10 + half the victim's maximum MP";
}

// Sets monlev 3, gives the neutral side 300 money and starts the result at ko 2. The player then
// fells one enemy and one neutral, and the enemy fells the player.
TEST_F(HitTest, KoMoneyAndMedicalCostFollowTheFallen)
{
    world.game->ApplyUserData(Element(R"(<UserData monlev="3"/>)"));
    LoadSideMoney(Element(R"(<Battle><Money name="ntl" val="300"/></Battle>)"));
    battle.Clear();
    ASSERT_TRUE(battle.LoadResult(Element(R"(<Result ko="2"/>)")));
    BattleUnit* player = Place({.army = "user", .pason = "hero"});
    BattleUnit* enemy = Place({.army = "ene", .at = {0.0f, 20.0f, 0.0f}});
    BattleUnit* neutral = Place({.army = "ntl", .pason = "third", .at = {0.0f, 40.0f, 0.0f}});
    HitPair(player, enemy).HitRatio(1.0f, NoKnock, 0.0f);
    HitPair(player, neutral).HitRatio(1.0f, NoKnock, 0.0f);
    HitPair(enemy, player).HitRatio(1.0f, NoKnock, 0.0f);
    // Changes the neutral side's money only after all three falls have happened.
    LoadSideMoney(Element(R"(<Battle><Money name="ntl" val="100"/></Battle>)"));

    const BattleResultValues result = battle.Result();
    EXPECT_EQ(result.ko, 2400);
    EXPECT_EQ(result.medical, -900);
}

// A world whose system planes hold the "levup" icon.
class LevelUpIcon : public CanvasResources {
public:
    LevelUpIcon()
    {
        device->CreateTexture(16, 16, GfxFormat::Argb8888, GfxUsage::Texture, sheet);
        SetCanvasResources(this);
    }
    ~LevelUpIcon() override { SetCanvasResources(nullptr); }
    TexRect FindSystemPlane(std::string_view name) override
    {
        return name == "levup" ? TexRect{0, 0, 16, 10, sheet} : TexRect();
    }
    TexRect FindImage(std::string_view) override { return TexRect(); }
    bool FindSkillPlanes(int, TexRect&, TexRect&) override { return false; }
    TexRect FindLevelPlane(int) override { return TexRect(); }
    int MaxSkillLevel() override { return 0; }
    bool FindCharaDef(const std::string&, RefPtr<CharaDef>&) override { return false; }

private:
    // Declared before sheet, so the texture is released before the device that made it.
    std::unique_ptr<NullGfxDevice> device = tests::MakeNullDevice();
    std::shared_ptr<GfxTexture> sheet;
};

// A level-10 attacker gains 8 experience per hit on a level-9 target, and three times that, 24,
// for the kill. The hits play no level-up sound.
TEST_F(HitTest, ExperienceFromHitsLandsInTheRoster)
{
    LevelUpIcon icons;
    MemberRecord saved = world.Make("hero", "default", 10);
    ASSERT_TRUE(world.game->AddMember(saved, false));
    BattleUnit* attacker = Place({.army = "user", .pason = "hero", .level = 10, .atc = 100.0f});
    BattleUnit* target = Place({.level = 9, .hp = 100.0f, .def = 0.0f, .at = {0.0f, 20.0f, 0.0f}});
    const int expBefore = attacker->Record().exp;
    HitPair(attacker, target).HitRatio(0.1f, NoKnock, 0.0f);
    EXPECT_EQ(attacker->Record().exp, expBefore + 8);
    HitPair(attacker, target).HitRatio(0.1f, NoKnock, 0.0f);
    EXPECT_EQ(attacker->Record().exp, expBefore + 16);
    HitPair(attacker, target).HitRatio(1.0f, NoKnock, 0.0f);
    EXPECT_EQ(attacker->Record().exp, expBefore + 16 + 24) << "x3 for the kill";
    EXPECT_TRUE(world.services.sounds.empty());

    // A level-2 member at 242 earns 8 on a level-4 target: 250 is two levels with 50 left.
    BattleUnit* novice = Place({.army = "user", .pason = "third", .level = 2});
    novice->EditRecord().exp = 242;
    BattleUnit* fourth = Place({.level = 4, .at = {0.0f, 40.0f, 0.0f}});
    const uint32_t changes = novice->ChangeCount();
    HitPair(novice, fourth).HitRatio(0.1f, NoKnock, 0.0f);
    EXPECT_EQ(novice->Level(), 4);
    EXPECT_EQ(novice->Record().exp, 50);
    // The level-up raises the unit's change count.
    EXPECT_GT(novice->ChangeCount(), changes);
    EXPECT_EQ(world.services.sounds, std::vector<std::string>{"levup"});
    ASSERT_EQ(effects.Icons().Entries().size(), 1u);
    EXPECT_EQ(effects.Icons().Entries()[0].name, "levup");
    // The level-up shows one "levup" icon for 100 steps.
    EXPECT_EQ(effects.Icons().Entries()[0].stepsLeft, 100);

    // Enemies earn nothing; the player's units take theirs into the roster when the battle ends.
    HitPair(fourth, attacker).HitRatio(0.1f, NoKnock, 0.0f);
    // The enemy's own hit on the player leaves its experience at 0.
    EXPECT_EQ(fourth->Record().exp, 0);
    const int expNow = attacker->Record().exp;
    // Clearing the battle writes the player unit's experience into the stored member, while its
    // level stays 10.
    battle.Clear();
    MemberRecord stored;
    ASSERT_TRUE(world.game->GetMember("hero", stored));
    EXPECT_EQ(stored.exp, expNow);
    EXPECT_EQ(stored.level, 10);
}

// The sound hook empties the battle in the middle of a hit. The RefPtrs keep the units alive after
// the field drops them, so the checks below can still read them.
TEST_F(HitTest, ABattleClearedFromInsideAHitIsLeftAlone)
{
    host.onSound = [&](std::string_view name) {
        if (name == "heal")
            battle.Clear();
    };
    // The test keeps the units, as an effect running the hit would.
    // The revival heals the target from inside the hit.
    const RefPtr<BattleUnit> attacker = Place({.army = "user", .pason = "hero"});
    const RefPtr<BattleUnit> reviver = Place({.hp = 10.0f, .at = {0.0f, 20.0f, 0.0f}, .skills = {{"revive", 1}}});
    // The revival's "heal" sound clears the battle before the hit returns. The reviver is left off
    // the field at 0 HP.
    HitPair(attacker.Get(), reviver.Get()).HitRatio(2.0f, NoKnock, 0.0f);
    EXPECT_TRUE(battle.Units().empty());
    EXPECT_EQ(reviver->Hp(), 0.0f) << "the clear took it off the field";

    // The kill's mana eater heals the attacker from inside the hit.
    const RefPtr<BattleUnit> eater = Place({.army = "user", .pason = "third", .mp = 100.0f,
        .skills = {{"m_eater", 1}}});
    eater->AddMp(-50.0f);
    const RefPtr<BattleUnit> victim = Place({.hp = 10.0f, .at = {0.0f, 40.0f, 0.0f}});
    // The mana eater's heal plays "heal" and clears the field, and the kill is still counted.
    HitPair(eater.Get(), victim.Get()).HitRatio(2.0f, NoKnock, 0.0f);
    EXPECT_TRUE(battle.Units().empty());
    EXPECT_EQ(eater->Record().kill, 1);
}

} // namespace
} // namespace vorn2::test
