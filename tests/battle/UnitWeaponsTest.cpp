// A unit's weapon list and its hits, on a battle over a small game without a land.

#include "battle/Battle.h"
#include "battle/FakeBattleHost.h"
#include "data/SkillTable.h"
#include "data/TableTestSupport.h"
#include "graphics/Quad.h"
#include "graphics/SpriteQuad.h"
#include "state/GameData.h"
#include "state/StateServices.h"
#include "support/RecordingDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace vorn2 {
namespace {

// The small game's tables behind the host.
class WorldHost : public test::FakeHost {
public:
    explicit WorldHost(test::TableWorld& world) : world(world) {}
    GameData& Game() override { return *world.game; }
    StateServices& Services() override { return world.services; }

    test::TableWorld& world;
};

class UnitWeaponsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Reaches 16 + len: 56, 58 and 52; 60 and 61 chain to each other, 62 to itself.
        for (const char* item : {R"(<Item id="40" type="armor"><Data len="40"/></Item>)",
                                 R"(<Item id="41" type="sword"><Data len="42"/></Item>)",
                                 R"(<Item id="42" type="sword"><Data len="36"/></Item>)",
                                 R"(<Item id="43" type="robe"><Data len="10" ex="sw/attack"/></Item>)",
                                 R"(<Item id="60" type="sword"><Data len="10" ex="ch/61"/></Item>)",
                                 R"(<Item id="61" type="sword"><Data len="20" ex="ch/60"/></Item>)",
                                 R"(<Item id="62" type="sword"><Data len="30" ex="ch/62"/></Item>)"})
            ASSERT_EQ(world.items.ReadItem(test::Element(item)), S_OK) << item;
        paty = new BattlePaty(battle);
        battle.RegisterPaty(paty);
    }

    BattleUnit* Join(int weapon, int body)
    {
        MemberRecord record = world.Make("rival", "default", 3);
        record.SetEquipmentIds(weapon, body, 0, world.services);
        return paty->AddMember(record, 0.0f, 0.0f);
    }

    static std::vector<int32_t> Items(const BattleUnit& unit)
    {
        std::vector<int32_t> items;
        for (const SkillListEntry& entry : unit.Weapons().List().Entries())
            items.push_back(entry.itemId);
        return items;
    }

    test::TableWorld world;
    WorldHost host{world};
    Battle battle{host};
    RefPtr<BattlePaty> paty;
};

// The list takes the equipped weapon and a body item only when it strikes,
// in ascending reach.
TEST_F(UnitWeaponsTest, TheListHoldsWeaponsByReachAndEndsChainsThatComeBack)
{
    struct Case {
        const char* what;
        int weapon;
        int body;
        std::vector<int32_t> items;
    };
    const Case cases[] = {
        {"armor is no weapon", 42, 40, {42}},
        {"a robe that strikes", 41, 43, {43, 41}},
        {"a chain back to its start ends", 60, 0, {60, 61}},
        {"a chain to itself adds the item once", 62, 0, {62}},
    };
    for (const Case& c : cases) {
        BattleUnit* unit = Join(c.weapon, c.body);
        ASSERT_NE(unit, nullptr) << c.what;
        EXPECT_EQ(Items(*unit), c.items) << c.what;
    }
    const BattleUnit* unit = Join(41, 0);
    const SkillListEntry& longest = unit->Weapons().List().Entries().back();
    EXPECT_FLOAT_EQ(longest.reach, 16.0f + 42.0f);
    EXPECT_FLOAT_EQ(longest.closeRange, 16.0f + 42.0f * 0.66f);
}

// The figure's weapon part shows the icon of the item the unit strikes with.
TEST_F(UnitWeaponsTest, TheWeaponImageIsTheIconOfTheCurrentWeapon)
{
    tests::RecordingDevice device;
    RefPtr<SpriteQuad> icon(new SpriteQuad);
    ASSERT_EQ(device.CreateTexture(16, 16, GfxFormat::Argb8888, GfxUsage::Texture, icon->texture), GfxStatus::Ok);
    icon->corners[1] = {8.0f, -4.0f, 0.0f, 0.5f, 0.25f};
    host.icons[41] = icon;

    Quad image;
    const BattleUnit* armed = Join(41, 0);
    ASSERT_EQ(armed->GetWeaponId(), 41);
    ASSERT_TRUE(armed->GetWeaponImage(image));
    EXPECT_EQ(image.texture, icon->texture);
    EXPECT_EQ(image.corners[1].x, 8.0f);
    EXPECT_EQ(image.corners[1].v, 0.25f);
    EXPECT_FALSE(Join(42, 0)->GetWeaponImage(image)) << "an item without an icon shows none";
}

// NaN damage would leave NaN HP, which is never below 1: the unit could not fall.
TEST_F(UnitWeaponsTest, NanDamageCostsNothingAndTheUnitCanStillFall)
{
    BattleUnit* unit = Join(1, 0);
    ASSERT_NE(unit, nullptr);
    const float hp = unit->Hp();
    EXPECT_FALSE(unit->TakeDamage(std::numeric_limits<float>::quiet_NaN(), 0.0f, {}));
    EXPECT_EQ(unit->Hp(), hp);
    EXPECT_TRUE(unit->TakeDamage(hp, 0.0f, {}));
    EXPECT_EQ(unit->Hp(), 0.0f);
    EXPECT_EQ(unit->ActionState(), StateDown);
}

// A cost below nothing, such as a negative mp of an attack's data, is
// charged as nothing.
TEST_F(UnitWeaponsTest, SpendingChargesNoCostBelowNothingAndNeverRaisesMp)
{
    BattleUnit* unit = Join(1, 0);
    ASSERT_NE(unit, nullptr);
    const float full = unit->MaxMp();
    ASSERT_GT(full, 0.0f);
    struct Case {
        float cost;
        bool paid;
        float left;
    };
    const Case cases[] = {
        {-8.0f, true, full},
        {-std::numeric_limits<float>::infinity(), true, full},
        {std::numeric_limits<float>::quiet_NaN(), true, full},
        {0.0f, true, full},
        {full * 0.25f, true, full * 0.75f},
        {full * 2.0f, false, full},
    };
    for (const Case& c : cases) {
        unit->AddMp(full);
        EXPECT_EQ(unit->SpendMp(c.cost), c.paid) << c.cost;
        EXPECT_FLOAT_EQ(unit->Mp(), c.left) << c.cost;
    }
}

} // namespace
} // namespace vorn2
