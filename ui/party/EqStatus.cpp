/*
 * Shows a roster member's status and changes its equipment, built on Status. SetValue turns text,
 * integers and flags into SetMember, SetPending, Equip or a switch to comparing with the ex
 * party's leader. Each change releases renderTexture, and Paint redraws only when it is empty.
 * ReadValues builds the member's values against a reference member, then again with pendingItem
 * equipped on a copy, and keeps the per-stat difference in statDelta. DrawStatRow uses that
 * difference to draw the previewed number with a rise or fall mark. NeedsRefresh compares the
 * game's change counter with the one seen at the last read.
 */
#include "ui/party/EqStatus.h"

#include "base/StringHelpers.h"
#include "platform/font/Font.h"
#include "state/GameData.h"
#include "ui/DragIcon.h"
#include "ui/GameWindowManager.h"
#include "ui/ScreenText.h"

#include <cmath>

namespace vorn2 {

namespace {

// Indexed by slot kind minus one: 1 is the weapon, 2 the body and 3 the accessory.
constexpr const char* SlotPlanes[] = {"WEP", "BODY", "ACS"};

} // namespace

EqStatus::EqStatus()
{
    memberMode = true;
}

bool EqStatus::ApplyDefinition(WindowManager& manager)
{
    Attach(manager);
    return Status::ApplyDefinition(manager);
}

bool EqStatus::SetValue(const Value& value)
{
    std::string text;
    int32_t number = 0;
    bool flag = false;
    switch (value.GetKind()) {
    case Value::Kind::Text:
        return value.ToText(text) && SetMember(text);
    case Value::Kind::Int:
        value.ToInt32(number);
        // The high 16 bits are the kind and the low 16 the id: 0x00020005 gives kind 2, id 5.
        return SetPending(ItemRef{static_cast<int16_t>(number >> 16), static_cast<int16_t>(number & 0xFFFF)});
    case Value::Kind::Bool:
        value.ToBool(flag);
        if (flag)
            return Equip();
        // false keeps the pending item and only switches the reference used for values.
        compareExParty = true;
        renderTexture.Release();
        return true;
    default:
        return false;
    }
}

bool EqStatus::SetMember(const std::string& name)
{
    GameData* game = link.Game();
    MemberRecord record;
    // Until linked the name waits for the first paint, which closes the page
    // of a member the roster lacks.
    if (game && !game->GetMember(name, record))
        return false;
    // The same name with nothing pending keeps the cached texture. Otherwise the ex-party
    // comparison and the pending item are both reset.
    if (pendingItem.id == 0 && pendingItem.kind == 0 && name == memberName)
        return true;
    memberName = name;
    compareExParty = false;
    pendingItem = ItemRef();
    renderTexture.Release();
    return true;
}

bool EqStatus::SetPending(ItemRef ref)
{
    pendingItem = ref;
    renderTexture.Release();
    return true;
}

bool EqStatus::Equip()
{
    GameData* game = link.Game();
    // The pending item is cleared whether or not UseItem succeeds, so a failed item has to be
    // given again.
    if (!game || (pendingItem.kind == 0 && pendingItem.id == 0))
        return false;
    const bool used = game->UseItem(memberName, pendingItem);
    pendingItem = ItemRef();
    renderTexture.Release();
    return used;
}

bool EqStatus::NeedsRefresh(WindowManager& manager)
{
    // seenChange is set in ReadValues, so any game change since the last read calls for a refresh.
    return manager.Host().Game().ChangeCount() != seenChange;
}

bool EqStatus::ReadValues(WindowManager& manager, StatusValues& values)
{
    GameData& game = manager.Host().Game();
    // The counter is recorded before the lookups, so a failed read is not retried until the game
    // changes again.
    seenChange = game.ChangeCount();
    MemberRecord member, reference;
    if (!game.GetMember(memberName, member))
        return false;
    if (!(compareExParty ? game.GetPatyMember(ExPatyIndex, 0, reference)
                         : game.GetLeaderOrMember(memberName, reference)))
        return false;
    BuildMemberValues(member, &reference, game.Services(), manager.Host().Skills(), values);
    // Deltas are cleared on every read, so they stay zero when there is nothing pending or
    // SetEquip refuses the item. Example: a current attack of 40 and a previewed 47 give a delta
    // of 7.
    std::fill(std::begin(statDelta), std::end(statDelta), 0.0f);
    MemberRecord preview = member;
    if (preview.SetEquip(pendingItem)) {
        StatusValues previewed;
        BuildMemberValues(preview, &reference, game.Services(), manager.Host().Skills(), previewed);
        for (int i = 0; i < MemberStatCount; ++i)
            statDelta[i] = previewed.now[i] - values.now[i];
    }
    return true;
}

HRESULT EqStatus::Paint(GfxDevice* device, WindowManager& manager)
{
    Attach(manager);
    // A cached texture returns S_OK without drawing.
    if (!renderTexture.IsEmpty())
        return S_OK;
    HRESULT result = Status::Paint(device, manager);
    if (!hasValues) {
        // The member left the roster: the page goes with it.
        Dismiss(manager);
        return E_FAIL;
    }
    return result;
}

std::string EqStatus::DeltaText(float delta, uint32_t& colour)
{
    std::string text;
    // Only a positive delta gets the rise colour. fabs and "%.0f" print the rounded size, so -2.6
    // prints 3 with the fall mark.
    colour = delta > 0.0f ? RiseColour : FallColour;
    // "▲" and "▼" in CP932.
    return FormatString(text, delta > 0.0f ? "\x81\xa3 %.0f" : "\x81\xa5 %.0f", static_cast<double>(std::fabs(delta)));
}

HRESULT EqStatus::DrawStatRow(WindowManager& manager, const WindowDef& definition, const char* label)
{
    const float delta = StatByLabel(statDelta, label);
    // Unchanged stats use the base drawing.
    if (delta == 0.0f)
        return Status::DrawStatRow(manager, definition, label);
    const WindowPlane* plane = definition.FindPlane(label);
    if (!plane || plane->w == 0 || plane->h == 0 || !hasValues)
        return S_FALSE;
    const int ox = plane->x;
    const int oy = plane->y;
    DrawWhite(manager, "tag", label, PlaneRect("tag").OffsetCopy(ox, oy), TextCenter);
    // The number shown is the previewed value: a current 40 plus a delta of 7 shows 47, with the
    // mark in "updown".
    DrawNumber(manager, "num", StatByLabel(shown.now, label) + delta, PlaneRect("now").OffsetCopy(ox, oy),
               TextRight | TextVCenter);
    uint32_t colour = 0;
    const std::string mark = DeltaText(delta, colour);
    return manager.Fonts().DrawText("num", mark.c_str(), PlaneRect("updown").OffsetCopy(ox, oy), TextVCenter, colour);
}

bool EqStatus::OnLeftClick(int rx, int ry)
{
    GameData* game = link.Game();
    for (int kind = 1; kind <= 3; ++kind) {
        if (!PlaneRect(SlotPlanes[kind - 1]).Contains(rx, ry))
            continue;
        MemberRecord member;
        std::string types;
        if (game && game->GetMember(memberName, member))
            types = member.GetEquipTypes(game->Services());
        // Both lists receive the slot kind and then the member's equip types, which are empty when
        // the member cannot be found.
        for (const char* list : {"ItemList", "ShopList"}) {
            if (BaseWindow* window = link.Show(list)) {
                window->SetValue(Value(kind));
                window->SetValue(Value(types));
            }
        }
        // The click is consumed even when neither list window opens.
        return true;
    }
    return Status::OnLeftClick(rx, ry);
}

bool EqStatus::OnMouse(WindowManager& manager, MouseEvent& event)
{
    Attach(manager);
    if (event.type == MouseEventType::LeftDblClk) {
        const int rx = event.x - x;
        const int ry = event.y - y;
        // The weapon slot only shows the "wepislock" message.
        if (PlaneRect("WEP").Contains(rx, ry)) {
            link.ShowSystemMsg("wepislock");
            return true;
        }
        for (int kind = 2; kind <= 3; ++kind) {
            if (PlaneRect(SlotPlanes[kind - 1]).Contains(rx, ry)) {
                // An id of 0 with a non-zero kind passes Equip's empty check.
                pendingItem = ItemRef{static_cast<int16_t>(kind), 0};
                Equip();
                return true;
            }
        }
    }
    return Status::OnMouse(manager, event);
}

bool EqStatus::OnDrop(DragIcon* icon)
{
    if (!icon)
        return false;
    // A dropped member switches the page to that member; a dropped item is made pending and
    // equipped at once.
    if (icon->kind == DragIcon::KindMember)
        return SetMember(std::string(icon->member.PasonName()));
    if (icon->kind != DragIcon::KindItem)
        return false;
    SetPending(icon->itemRecord.ref);
    return Equip();
}

} // namespace vorn2
