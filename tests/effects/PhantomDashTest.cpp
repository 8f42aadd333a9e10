// The phantom dash: when it comes, how long it dashes, the one strike at
// the half, when it shows and the starts it refuses. The phantom plays the
// sample game's fencer.

#include "EffectTestSupport.h"

#include "effects/PhantomDash.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace vorn2 {
namespace {

using test::EffectFixture;
using test::PlacedUnit;

class PhantomDashTest : public ::testing::Test, public EffectFixture {
protected:
    // Starts the battle clock at StartMs, so the phantom's start time and its wait and dash
    // windows are read against 1000 ms.
    PhantomDashTest() { field.time = StartMs; }

    RefPtr<CharaDef> LoadChara(const std::filesystem::path& folder, const std::string& name)
    {
        return charas.Load(folder, name);
    }
    RefPtr<CharaDef> Fencer() { return charas.Fencer(); }

    // The next battle step: 20 ms later.
    bool Step(BlinkBitEffect& phantom)
    {
        field.time += 20.0;
        return phantom.Tick();
    }

    static constexpr double StartMs = 1000.0;
    test::CharaLoader charas;
    // Declared after charas, so the reference binds to a display that is already built.
    test::NullDisplay& shown = charas.shown;
};

TEST_F(PhantomDashTest, AFarTargetIsStruckLaterOnceAtTheHalfOfTheDash)
{
    struct Case {
        float distance;
        int random; // the side drawn from the stream
        float delay;
        float duration; // the fencer's thrust in the facing of that side
        int strikeStep;
        int lastStep;
    };
    // At 20 ms a step, a 600 ms dash is 30 steps with the strike at 15, and a 500 ms wait adds 25,
    // giving 40 and 55. A 150 ms wait with a 480 ms dash gives 7.5 + 12 = 19.5 and 7.5 + 24 =
    // 31.5, landing on steps 20 and 32.
    const Case cases[] = {
        {70.0f, 0, 0.0f, 600.0f, 15, 30},
        {50.0f, 0, 0.0f, 600.0f, 15, 30},
        {170.0f, 32767, 500.0f, 600.0f, 40, 55}, // side 1.999
        {100.0f, 16384, 150.0f, 480.0f, 20, 32}, // side just under 1
    };
    PlacedUnit& owner = Place(1, {});
    // The owner needs the fencer's character, whose thrust sets the dash length.
    owner.SetChara(Fencer());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        field.hits.clear();
        field.time = StartMs;
        // One drawn value per case picks the side the phantom comes from.
        field.randoms = {c.random};
        // Each case places a new target, and the loop's end fells the previous one, so only this
        // target stands.
        PlacedUnit& target = Place(2, {c.distance, 0, 0});
        RefPtr<BlinkBitEffect> phantom(new BlinkBitEffect(manager));
        // Power 2, found again on the single hit.
        phantom->SetParam({2.0f, 0.0f, 0});
        ASSERT_TRUE(phantom->StartFromTo(&owner, &target));
        EXPECT_FLOAT_EQ(phantom->DashDelay(), c.delay);
        EXPECT_FLOAT_EQ(phantom->DashDuration(), c.duration);
        EXPECT_DOUBLE_EQ(phantom->StartTime(), StartMs);
        // It comes into view the fencer's size away from the target.
        EXPECT_NEAR(phantom->Position().Distance(target.Position()), 32.0f, 1e-3f);
        int step = 0;
        int strikeStep = 0;
        bool alive = true;
        while (alive && step < 1000) {
            ++step;
            alive = Step(*phantom);
            // Only the first step with a hit is kept; any later hits show up in the size check
            // below.
            if (!field.hits.empty() && strikeStep == 0) {
                strikeStep = step;
                // It strikes within a step of the target's middle.
                EXPECT_LE(phantom->Position().Distance(target.Position()), phantom->Velocity().Length() + 1e-3f);
            }
        }
        EXPECT_EQ(step, c.lastStep);
        EXPECT_EQ(strikeStep, c.strikeStep);
        // There is one strike in the whole dash, however many steps pass near the target.
        ASSERT_EQ(field.hits.size(), 1u);
        EXPECT_EQ(field.hits[0].target, target.Id());
        EXPECT_EQ(field.hits[0].kind, HitKind::Physical);
        EXPECT_FLOAT_EQ(field.hits[0].power, 2.0f);
        EXPECT_FLOAT_EQ(field.hits[0].shake, 500.0f);
        EXPECT_NEAR(field.hits[0].knock.Length(), 3.0f, 1e-4f);
        // Once the dash is done, the phantom lets go of its target.
        EXPECT_EQ(phantom->TargetUnit(), nullptr);
        target.SetHp(0.0f);
    }
}

TEST_F(PhantomDashTest, WhileItWaitsItKeepsToItsTarget)
{
    PlacedUnit& owner = Place(1, {});
    owner.SetChara(Fencer());
    PlacedUnit& target = Place(2, {170, 0, 0});
    RefPtr<BlinkBitEffect> phantom(new BlinkBitEffect(manager));
    ASSERT_TRUE(phantom->StartFromTo(&owner, &target));
    const Vec3 beside = phantom->Position();
    // The target moves by (10, 5) during the wait, and the next step carries the phantom by the
    // same amount, keeping its place beside it.
    target.SetPosition({180, 5, 0});
    ASSERT_TRUE(Step(*phantom));
    EXPECT_NEAR(phantom->Position().x, beside.x + 10.0f, 1e-3f);
    EXPECT_NEAR(phantom->Position().y, beside.y + 5.0f, 1e-3f);
}

TEST_F(PhantomDashTest, ItShowsOnlyWhileItDashesAndOnlyForALivingOwner)
{
    ASSERT_TRUE(shown.device);
    PlacedUnit& owner = Place(1, {});
    owner.SetChara(Fencer());
    PlacedUnit& target = Place(2, {170, 0, 0}); // waits 500 ms, dashes 600
    RefPtr<BlinkBitEffect> phantom(new BlinkBitEffect(manager));
    ASSERT_TRUE(phantom->StartFromTo(&owner, &target));
    const GfxMaterial before = shown.device->GetMaterial();
    struct Moment {
        double ms; // after the start
        bool ownerAlive;
        bool drawn;
    };
    // The phantom is drawn from 500 ms, when the wait ends, up to but not at 1100 ms, the end of
    // the 600 ms dash, so 1080 is the last step inside it. With the owner at 0 hp nothing is
    // drawn, even mid-dash at 700.
    const Moment moments[] = {
        {0.0, true, false}, {480.0, true, false}, {500.0, true, true}, {1080.0, true, true},
        {1100.0, true, false}, {700.0, false, false},
    };
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.ms);
        field.time = StartMs + m.ms;
        owner.SetHp(m.ownerAlive ? 100.0f : 0.0f);
        // Counting from the previous size keeps earlier draws out of each moment.
        const size_t drawsBefore = shown.device->Draws().size();
        phantom->Draw(shown.display);
        const size_t draws = shown.device->Draws().size() - drawsBefore;
        EXPECT_EQ(draws > 0, m.drawn);
        if (draws > 0) {
            const GfxColour& colour = shown.device->Draws().back().material.diffuse;
            EXPECT_FLOAT_EQ(colour.b, 1.0f);
            EXPECT_FLOAT_EQ(colour.r, 0.25f);
            EXPECT_FLOAT_EQ(colour.a, 0.75f);
        }
        // After drawing, the device's material alpha matches the one from before the first draw,
        // so the phantom's tint does not carry into later draws.
        EXPECT_FLOAT_EQ(shown.device->GetMaterial().diffuse.a, before.diffuse.a);
    }
    // A fallen owner's phantom still strikes.
    field.time = StartMs + 800.0;
    // 800 ms is the 500 ms wait plus half of the 600 ms dash, so this single tick lands the
    // strike. The owner is still at 0 hp from the last moment.
    ASSERT_TRUE(phantom->Tick());
    EXPECT_EQ(field.HitsOn(target.Id()), 1);
}

TEST_F(PhantomDashTest, ItRefusesToStartWithoutUnitsCharacterOrDash)
{
    // A character written for this test: its attack action shows one plane over a time from 0 to
    // 0, which gives the thrust no length.
    tests::TempFolder folder;
    // The loader's BlankImages ignores the path and returns a blank texture for every image.
    folder.Write("Tex/Chara/Chara.png", "image");
    folder.Write("Tex/Chara/still.xml", R"(<Chara size="32" hight="48">
          <File path="Tex/Chara/Chara.png"><Plane name="stop" w="32" h="48"/></File>
          <Action name="attack"><Direction min="0" max="2"><Time min="0" max="0"><Plane name="stop"/></Time></Direction></Action>
        </Chara>)");
    PlacedUnit& plain = Place(1, {});
    PlacedUnit& still = Place(1, {});
    still.SetChara(LoadChara(folder.Path(), "still"));
    PlacedUnit& fencer = Place(1, {});
    fencer.SetChara(Fencer());
    PlacedUnit& target = Place(2, {50, 0, 0});
    struct Case {
        const char* what;
        BattleUnit* owner;
        BattleUnit* target;
    };
    const Case cases[] = {
        {"no owner", nullptr, &target},
        {"no target", &fencer, nullptr},
        {"an owner without a character", &plain, &target},
        {"a thrust of no length", &still, &target},
    };
    for (const Case& c : cases) {
        RefPtr<BlinkBitEffect> phantom(new BlinkBitEffect(manager));
        // Before any start, the dash angle is 0.
        EXPECT_FLOAT_EQ(phantom->DashAngle(), 0.0f) << c.what;
        // Each case lacks one thing the start needs.
        EXPECT_FALSE(phantom->StartFromTo(c.owner, c.target)) << c.what;
    }
}

} // namespace
} // namespace vorn2
