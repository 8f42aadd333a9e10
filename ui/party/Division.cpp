/*
 * Lays out the party-organisation screen and maps points to parties, member slots and command
 * buttons. ReadDefinition takes the party and member limits from the game settings and the plane
 * rects from the definition. PaintArea then sets rowCount and draws each party as a row into the
 * scrolling list. CellAt and CellRect convert between window points and (party, slot) cells,
 * taking the scroll position into account. Clicks, hover, drag starts, drops and part descriptions
 * all share that one geometry, so hit tests follow the rowCount of the last paint. Command buttons
 * are rects relative to comRect, found through ButtonAt in an order each caller chooses.
 */
#include "ui/party/Division.h"

#include "base/StringHelpers.h"
#include "events/EventEngine.h"
#include "graphics/Canvas.h"
#include "platform/font/Font.h"
#include "state/GameData.h"
#include "ui/DragIcon.h"
#include "ui/GameWindowManager.h"
#include "ui/ScreenText.h"
#include "ui/WindowCommands.h"
#include "ui/WindowHost.h"

#include <algorithm>

namespace vorn2 {

Division::Division()
{
    hoverSound = false;
}

void Division::ReadDefinition(const WindowDef& def)
{
    // The limits are read only when a game is linked. rowCount takes maxPaty only until PaintArea
    // has set it.
    if (GameData* game = link.Game()) {
        maxPaty = game->Settings().maxpaty;
        maxMember = game->Settings().maxmember;
        if (rowCount == 0)
            rowCount = maxPaty;
    }
    patysRect = DefinitionPlane(def, "patys");
    patyRect = DefinitionPlane(def, "paty");
    memberRect = DefinitionPlane(def, "member");
    levtagRect = DefinitionPlane(def, "levtag");
    comRect = DefinitionPlane(def, "com");
    trainingRect = DefinitionPlane(def, "training");
    buyRect = DefinitionPlane(def, "buy");
    formRect = DefinitionPlane(def, "form");
    stockRect = DefinitionPlane(def, "stock");
    employRect = DefinitionPlane(def, "employ");
    // A new-party row is offered only when the "nonewpaty" attribute reads as 0.
    allowNewParty = def.element.GetAttrInt("nonewpaty") == 0;
}

void Division::PaintFrameContent(TextureCanvas& canvas, WindowManager&)
{
    const std::pair<const char*, const Rect*> labels[] = {{"mem_training", &trainingRect},
                                                          {"mem_buy", &buyRect},
                                                          {"mem_form", &formRect},
                                                          {"mem_stock", &stockRect},
                                                          {"mem_employ", &employRect}};
    // Button labels are system planes placed relative to comRect. A button whose rect is
    // zero-sized in both dimensions is treated as absent, and its label is skipped.
    for (const auto& [plane, rect] : labels)
        if (rect->Width() != 0 || rect->Height() != 0)
            canvas.DrawSystemPlane(plane, static_cast<float>(comRect.left + rect->left),
                                   static_cast<float>(comRect.top + rect->top));
}

HRESULT Division::PaintArea(GfxDevice* device, WindowManager& manager, int index)
{
    // Area 0 is the party list; every other area is painted by ScrollWindow.
    if (index != 0)
        return ScrollWindow::PaintArea(device, manager, index);
    GameData* game = link.Game();
    if (!game)
        return E_FAIL;
    const int parties = static_cast<int>(game->Parties().size());
    // One spare row for a new party, capped at maxPaty: with 3 parties, a new party allowed and
    // maxPaty 3, there are 3 rows and no spare row.
    rowCount = std::min(parties + (allowNewParty ? 1 : 0), maxPaty);
    TextureCanvas canvas;
    // The list's content height is the rows plus a top margin at each end: 4 rows of height 40
    // with patyRect.top 5 give 4 × 40 + 10 = 170.
    HRESULT result = BeginList(device, patysRect, rowCount * patyRect.Height() + 2 * patyRect.top, canvas);
    if (FAILED(result))
        return result;
    // Only existing parties are drawn, so the spare row stays blank, as does any party GetPaty
    // fails on.
    for (int i = 0; i < parties; ++i) {
        PatyRecord party;
        if (game->GetPaty(i, party))
            DrawPartyRow(canvas, manager, party, patyRect.left, patyRect.top + i * patyRect.Height());
    }
    return S_OK;
}

HRESULT Division::DrawPartyRow(Canvas& canvas, WindowManager& manager, const PatyRecord& party, int ox, int oy)
{
    GameData* game = link.Game();
    // The leader is drawn last, over its neighbours.
    for (int slot = party.Count() - 1; slot >= 0; --slot) {
        MemberRecord record;
        if (game && game->GetMember(party.slots[static_cast<size_t>(slot)].Name(), record))
            DrawMember(canvas, manager, record, ox + slot * memberRect.Width(), oy);
    }
    return S_OK;
}

HRESULT Division::DrawMember(Canvas& canvas, WindowManager& manager, const MemberRecord& record, int ox, int oy)
{
    GameData* game = link.Game();
    if (!game)
        return E_FAIL;
    HRESULT result =
        canvas.DrawCharaImage(CharaImage{record.GetCharaName(game->Services()), memberRect.OffsetCopy(ox, oy), false});
    if (FAILED(result))
        return result;
    // std::exchange returns the old flag, so the "glaydwn" lookup runs on the first member drawn
    // only; if it is not found, it is not looked up again.
    if (!std::exchange(badgeFetched, true))
        badgeImage = manager.Host().FindSystemPlane("glaydwn");
    Rect badge = levtagRect.OffsetCopy(ox, oy);
    if (badgeImage.texture)
        canvas.DrawTextureRectStretched(
            badgeImage.texture,
            Rect{badgeImage.x, badgeImage.y, badgeImage.x + badgeImage.w, badgeImage.y + badgeImage.h}, badge);
    std::string text;
    // "L .%2d" pads the level: 5 gives "L . 5".
    DrawWhite(manager, "min_num", FormatString(text, "L .%2d", record.level), badge, TextCenter);
    return S_OK;
}

// Returns the first matching cell, scanning rows up to the rowCount of the last paint and slots up
// to maxMember.
bool Division::CellAt(int px, int py, int& party, int& slot)
{
    party = slot = -1;
    if (!patysRect.Contains(px, py))
        return false;
    const int cx = px - patysRect.left;
    // Adding the scroll offset turns the panel point into list-content coordinates. For example,
    // panel top 50, scroll 30 and a click at y 60 give cy 40.
    const int cy = py - patysRect.top + ScrollPosition(0);
    for (int row = 0; row < rowCount; ++row) {
        Rect rowRect = patyRect.OffsetCopy(0, row * patyRect.Height());
        if (!rowRect.Contains(cx, cy))
            continue;
        for (int i = 0; i < maxMember; ++i) {
            if (memberRect.OffsetCopy(rowRect.left + i * memberRect.Width(), rowRect.top).Contains(cx, cy)) {
                party = row;
                slot = i;
                return true;
            }
        }
    }
    return false;
}

// This is CellAt in reverse: the scroll is subtracted. Clipping to the panel shrinks a cell that
// is partly scrolled out, and only negative indices give an empty rect directly.
Rect Division::CellRect(int party, int slot)
{
    if (party < 0 || slot < 0)
        return Rect();
    Rect cell = memberRect.OffsetCopy(slot * memberRect.Width() + patysRect.left + patyRect.left,
                                      patysRect.top + patyRect.top + party * patyRect.Height() - ScrollPosition(0));
    cell.Intersect(patysRect);
    return cell;
}

bool Division::OpenPatyEdit(const char* pason, bool fromExParty)
{
    // A member dragged from the ex party counts as handled without opening the editor.
    if (fromExParty)
        return true;
    BaseWindow* editor = link.Show("PatyEdit");
    GameData* game = link.Game();
    if (editor && game && pason) {
        const int party = game->FindPatyOf(pason);
        // Only a party index above 0 is passed on, so for any other result the editor keeps its
        // own selection.
        if (party > 0)
            editor->SetValue(Value(party));
    }
    return true;
}

const Rect* Division::ButtonAt(int rx, int ry, std::initializer_list<const Rect*> order) const
{
    // The point is window-relative and is checked against comRect, then shifted into comRect's
    // frame, where the button rects live; the first button in the given order wins on overlap.
    if (!comRect.Contains(rx, ry))
        return nullptr;
    for (const Rect* button : order)
        if (button->Contains(rx - comRect.left, ry - comRect.top))
            return button;
    return nullptr;
}

bool Division::OnLeftClick(int rx, int ry)
{
    GameData* game = link.Game();
    if (comRect.Contains(rx, ry)) {
        const Rect* button = ButtonAt(rx, ry, {&formRect, &stockRect, &employRect, &buyRect, &trainingRect});
        if (button == &formRect)
            OpenPatyEdit(nullptr, false);
        else if (button == &stockRect)
            link.Show("StockMember");
        else if (button == &employRect)
            link.Show("Employ", Value(true));
        else if (button == &buyRect)
            link.Show("AutoBuy", Value(true));
        else if (button == &trainingRect && link.GameManager() && !link.GameManager()->Host().WorldMap().IsTravelling())
            link.GameManager()->Host().Events().RunFile(TrainingScript);
        // Any click in the command area is consumed, even one that misses every button.
        return true;
    }
    int party = -1, slot = -1;
    MemberRecord record;
    if (!game || !CellAt(rx, ry, party, slot) || !game->GetPatyMember(party, slot, record))
        return true;
    // A click on a party's leader also opens that party's editor, before the equipment screens
    // open for the clicked member.
    if (slot == 0)
        link.Show("PatyEdit", Value(party));
    ShowEquipmentByName(*link.GameManager(), record.PasonName());
    return true;
}

bool Division::OnMouseMove(int rx, int ry)
{
    // Returns false outside the command area; inside it, returns true even when no button shows
    // help.
    if (!comRect.Contains(rx, ry))
        return false;
    GameWindowManager* manager = link.GameManager();
    const std::pair<const Rect*, const char*> buttons[] = {{&formRect, "com_form"},
                                                           {&buyRect, "com_autobuy"},
                                                           {&stockRect, "com_stock"},
                                                           {&employRect, "com_employ"},
                                                           {&trainingRect, "com_training"}};
    // The help text comes from the system message keyed per button and is anchored on the whole
    // command area in screen coordinates.
    for (const auto& [button, key] : buttons)
        if (manager && button->Contains(rx - comRect.left, ry - comRect.top))
            manager->ShowHelpText(manager->Host().SystemMessage(key).c_str(), nullptr, comRect.OffsetCopy(x, y));
    return true;
}

bool Division::OnRightDown(WindowManager& manager, MouseEvent& event)
{
    Attach(manager);
    GameData* game = link.Game();
    int party = -1, slot = -1;
    MemberRecord record;
    // A new drag is not started while one is running. Event coordinates are screen-based, so the
    // window origin is subtracted before CellAt. Only an occupied cell starts a drag.
    if (event.dragging || !game || !CellAt(event.x - x, event.y - y, party, slot) ||
        !game->GetPatyMember(party, slot, record))
        return false;
    return StartMemberDrag(manager, event, record, false);
}

void Division::CommandHoverRect(Rect& rect, int rx, int ry)
{
    const Rect* button = ButtonAt(rx, ry, {&trainingRect, &buyRect, &employRect, &formRect, &stockRect});
    // The rect is shifted back by comRect's origin into window coordinates.
    rect = button ? button->OffsetCopy(comRect.left, comRect.top) : Rect();
}

void Division::GetHoverRect(Rect& rect, WindowManager&, int rx, int ry)
{
    int party = -1, slot = -1;
    // Cells are tested before command buttons.
    if (CellAt(rx, ry, party, slot))
        rect = CellRect(party, slot);
    else
        CommandHoverRect(rect, rx, ry);
}

void Division::DescribeParts(WindowManager& manager, std::vector<WindowPart>& parts)
{
    ScrollWindow::DescribeParts(manager, parts);
    const std::pair<const char*, const Rect*> buttons[] = {{"training", &trainingRect},
                                                           {"buy", &buyRect},
                                                           {"form", &formRect},
                                                           {"stock", &stockRect},
                                                           {"employ", &employRect}};
    // Buttons are listed with empty labels, in screen coordinates.
    for (const auto& [name, button] : buttons)
        parts.push_back({name, "", button->OffsetCopy(x + comRect.left, y + comRect.top)});
    GameData* game = link.Game();
    for (int party = 0; party < rowCount; ++party) {
        for (int slot = 0; slot < maxMember; ++slot) {
            Rect cell = CellRect(party, slot);
            if (cell.Width() <= 0 || cell.Height() <= 0)
                continue;
            std::string name, label;
            MemberRecord record;
            if (game && game->GetPatyMember(party, slot, record))
                label = std::string(record.PasonName());
            // Cells are named "cell<party>.<slot>", for example "cell1.2", and labelled with the
            // member's pason name or left empty; cells clipped to nothing are skipped.
            parts.push_back({FormatString(name, "cell%d.%d", party, slot), label, cell.OffsetCopy(x, y)});
        }
    }
}

bool Division::OnDrop(DragIcon* icon)
{
    GameData* game = link.Game();
    if (!icon || !game)
        return false;
    // The drop point is used as window-relative, like a click position.
    const int px = icon->dropX;
    const int py = icon->dropY;
    int party = -1, slot = -1;
    // An item takes effect only on an occupied cell, and is used on that member.
    if (icon->kind == DragIcon::KindItem) {
        MemberRecord record;
        if (!CellAt(px, py, party, slot) || !game->GetPatyMember(party, slot, record))
            return false;
        return game->UseItem(record.PasonName(), icon->itemRecord.ref);
    }
    if (icon->kind != DragIcon::KindMember)
        return false;
    const std::string name(icon->member.PasonName());
    if (comRect.Contains(px, py)) {
        const Rect* button = ButtonAt(px, py, {&stockRect, &formRect, &buyRect, &employRect});
        // Stock removes the member from its party, passing the ex party's index when the drag
        // started there and -1 otherwise.
        if (button == &stockRect)
            return game->RemoveFromPaty(name, icon->fromExParty ? ExPatyIndex : -1, false);
        if (button == &formRect)
            return OpenPatyEdit(name.c_str(), icon->fromExParty);
        if (button == &buyRect) {
            link.Show("AutoBuy", Value(name));
            return true;
        }
        // The employ button takes a dropped member to the Discharge window for that person.
        if (button == &employRect) {
            link.Show("Discharge", Value(name));
            return true;
        }
    }
    // A member dropped elsewhere, including on an empty slot or the spare row, is put into the
    // cell under the drop point.
    if (!CellAt(px, py, party, slot))
        return false;
    return game->PutMemberInPaty(icon->member, party, slot);
}

} // namespace vorn2
