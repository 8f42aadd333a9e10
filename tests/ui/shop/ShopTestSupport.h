/*
 * Sets up the shop window tests. The fixture builds a table world and splices two extra items into
 * its item file before the item table is loaded again. It then wires a window manager to a host
 * that serves the world's game, item table and item rules, and reads the window layouts that
 * ShowWindow opens. Helpers open a window as a given type, paint a window and click its accept
 * button, seat members in parties, and read back a member's stored weapon.
 */
#pragma once

#include "data/TableTestSupport.h"
#include "support/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorn2::tests {

// Sell and ShopList name a base window and list no planes of their own. The accept plane of Buy
// and AutoBuy spans 80,96 to 200,120, which is the rectangle the tests pass to ClickAccept.
const char* const ShopLayout = R"(<WindowDefine>
  <Window name="Buy" x="50" y="60" w="280" h="140">
    <Plane name="name" x="16" y="24" w="248" h="20"/>
    <Plane name="count" x="16" y="48" w="120" h="20"/>
    <Plane name="money" x="140" y="48" w="124" h="20"/>
    <Plane name="accept" x="80" y="96" w="120" h="24"/>
  </Window>
  <Window name="Sell" base="Buy" x="50" y="60" w="280" h="140"/>
  <Window name="AutoBuy" x="50" y="60" w="280" h="140">
    <Plane name="count" x="16" y="24" w="248" h="20"/>
    <Plane name="money" x="16" y="48" w="248" h="20"/>
    <Plane name="accept" x="80" y="96" w="120" h="24"/>
  </Window>
  <Window name="ItemList" x="100" y="20" w="320" h="360">
    <Plane name="wep" x="16" y="20" w="56" h="20"/>
    <Plane name="body" x="74" y="20" w="56" h="20"/>
    <Plane name="acs" x="132" y="20" w="56" h="20"/>
    <Plane name="pow" x="190" y="20" w="56" h="20"/>
    <Plane name="event" x="248" y="20" w="56" h="20"/>
    <Plane name="list" x="16" y="44" w="272" h="280"/>
    <Plane name="item" x="0" y="4" w="272" h="24"/>
    <Plane name="name" x="26" y="2" w="150" h="20"/>
    <Plane name="count" x="180" y="2" w="30" h="20"/>
    <Plane name="price" x="212" y="2" w="58" h="20"/>
    <Plane name="info" x="16" y="328" w="288" h="20"/>
  </Window>
  <Window name="ShopList" base="ItemList" x="100" y="20" w="320" h="360" highmoney="M"/>
</WindowDefine>)";

// Goods beyond the table world's: odd and large prices.
const char* const ExtraItems = R"(
  <Item id="40" type="ring" str="ring40"><Data price="15"/></Item>
  <Item id="41" type="ring" str="ring41"><Data price="2000000000"/></Item>
</Item>)";

// The window host over the table world's game, tables and item rules.
class ShopHost : public FakeWindowHost {
public:
    explicit ShopHost(test::TableWorld& world) : world(world) {}
    GameData& Game() override { return *world.game; }
    const ItemTable& Items() override { return world.items; }
    const ItemManager& ItemRules() override { return world.manager; }

    test::TableWorld& world;
};

class ShopFixture : public testing::Test {
protected:
    ShopFixture()
    {
        std::vector<uint8_t> items = world.folder.Read("Data/Item.xml");
        std::string text(items.begin(), items.end());
        // Replaces the last closing Item tag, 7 characters long, with the extra entries, which end
        // with their own closing tag so the outer element still closes.
        text.replace(text.rfind("</Item>"), 7, ExtraItems);
        world.folder.Write("Data/Item.xml", std::vector<uint8_t>(text.begin(), text.end()));
        // The table is loaded only after the rewrite, so items 40 and 41 are part of it.
        EXPECT_EQ(world.items.Load(world.pictures), S_OK);
        host.manager = &manager;
        manager.Definitions().Read(ParseXml(ShopLayout));
    }

    GameData& Game() { return *world.game; }
    template <typename Kind>
    Kind* Show(const char* kind, const Value& value)
    {
        // Yields null when the manager opens nothing or opens a window of another type, so callers
        // assert on the result before using it.
        return dynamic_cast<Kind*>(manager.ShowWindow(kind, value));
    }
    // Paints the window and clicks the middle of its accept button.
    void ClickAccept(BaseWindow& window, const Rect& accept)
    {
        manager.DrawAll(host.device, host.mouse);
        // The click lands at the centre of the accept rectangle, offset by the window's position.
        // For Buy at 50,60 with accept 80,96 to 200,120, that is 190,168.
        MouseEvent click = MakeEvent(MouseEventType::LeftDown, window.x + (accept.left + accept.right) / 2,
                                            window.y + (accept.top + accept.bottom) / 2);
        manager.DispatchMouse(click);
        // Removals queued during dispatch take effect here, so a window closed by its accept click
        // reports as closed afterwards.
        manager.ApplyRemovals();
    }
    // A failed ASSERT in this void helper only returns from the helper. On a failed
    // PutMemberInPaty, the name is streamed into the message.
    void AddToParty(const char* pason, int party, ItemRef weapon)
    {
        MemberRecord member = world.Make(pason, "fighter", 1);
        member.wep = weapon;
        ASSERT_TRUE(Game().AddMember(member, false));
        ASSERT_TRUE(Game().PutMemberInPaty(member, party, -1)) << pason;
    }
    // Reads the stored record again, so the result reflects any equipment change made after
    // AddToParty.
    ItemRef WeaponOf(const char* pason)
    {
        MemberRecord member;
        Game().GetMember(pason, member);
        return member.wep;
    }

    // The members are declared in this order because each is built from the one before: the host
    // takes the world, and the manager takes the host.
    test::TableWorld world;
    ShopHost host{world};
    GameWindowManager manager{host};
};

} // namespace vorn2::tests
