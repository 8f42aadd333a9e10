/*
 * Edits one stored party through the game. Each action reloads the party with LoadParty, changes
 * the copy and writes it straight back with Store, so the window itself keeps only the party
 * index, the layout rectangles and the formation cells. Paint draws the tactics, escape HP, grid
 * boxes and member figures into a cached texture. Draw discards that texture whenever the game's
 * change count differs from the one recorded at the last paint. Cell coordinates map to
 * CellSize-pixel squares around the formation plane's centre.
 */
#include "ui/party/PatyEdit.h"

#include "base/StringHelpers.h"
#include "graphics/Canvas.h"
#include "platform/font/Font.h"
#include "state/GameData.h"
#include "state/PatyRecord.h"
#include "ui/DragIcon.h"
#include "ui/GameWindowManager.h"
#include "ui/ScreenText.h"
#include "ui/WindowCommands.h"
#include "ui/WindowHost.h"

#include <algorithm>
#include <cmath>

namespace vorn2 {

namespace {

// One click of eup or edown moves the escape HP by this much, so 50 becomes 60 or 40; any limit is
// left to SetEhp.
constexpr int EhpStep = 10;

} // namespace

PatyEdit::PatyEdit()
{
    const auto all = FormationPlacer::AllCells();
    cells.assign(all.begin(), all.end());
}

const char* PatyEdit::TacticsName(int tactics)
{
    // Wait, attack, skirmish, follow.
    static const char* const names[] = {"\x91\xd2\x8b\x40", "\x8d\x55\x8c\x82", "\x97\x56\x8c\x82",
                                        "\x8f\x5d\x8c\x52"};
    // The table needs MaxTactics + 1 entries for this bound to stay inside it.
    return tactics >= 0 && tactics <= PatyRecord::MaxTactics ? names[tactics] : names[0];
}

std::string PatyEdit::EhpText(float ehp)
{
    std::string text;
    // The value is printed whole with a percent sign: 35.6 shows as 36%.
    return FormatString(text, "%.0f%%", static_cast<double>(ehp));
}

bool PatyEdit::SetValue(const Value& value)
{
    int32_t index = 0;
    // Only a different integer switches the party and drops the cached paint. The same index or a
    // non-integer keeps everything.
    if (value.GetKind() == Value::Kind::Int && value.ToInt32(index) && index != partyIndex) {
        partyIndex = index;
        renderTexture.Release();
    }
    return true;
}

void PatyEdit::ReadPlanes(const WindowDef& def)
{
    formationRect = DefinitionPlane(def, "fomation");
    tacticsRect = DefinitionPlane(def, "tactics");
    ehpRect = DefinitionPlane(def, "ehp");
    upRect = DefinitionPlane(def, "eup");
    downRect = DefinitionPlane(def, "edown");
}

bool PatyEdit::ApplyDefinition(WindowManager& manager)
{
    Attach(manager);
    if (const WindowDef* def = manager.Definitions().Find(ClassName()))
        ReadPlanes(*def);
    // Planes are read here as well as in Paint, so hit tests have rectangles before the first
    // paint.
    return BaseWindow::ApplyDefinition(manager);
}

bool PatyEdit::OnMouse(WindowManager& manager, MouseEvent& event)
{
    Attach(manager);
    return BaseWindow::OnMouse(manager, event);
}

void PatyEdit::LoadParty(PatyRecord& party)
{
    GameData* game = link.Game();
    party = PatyRecord();
    party.ehp = 0.0f;
    if (!game || game->GetPaty(partyIndex, party))
        return;
    // A party index that no longer exists falls back to party 0, and the window stays there, so
    // later Stores write party 0.
    partyIndex = 0;
    if (!game->GetPaty(0, party)) {
        party = PatyRecord();
        party.ehp = 0.0f;
    }
}

bool PatyEdit::Store(const PatyRecord& party)
{
    GameData* game = link.Game();
    return game && game->StorePaty(partyIndex, party);
}

Rect PatyEdit::CellSquare(float cx, float cy) const
{
    // A square is centred at centre + CellSize·(cx, cy). With a centre of (100,80) and a cell of
    // (1,-0.5), the 32×32 square has its left at 116 and its top at 48.
    const Point centre = formationRect.Center();
    const int half = static_cast<int>(-0.5f * CellSize);
    const int side = static_cast<int>(CellSize);
    Rect square;
    square.SetPosSize(centre.x + half + static_cast<int>(CellSize * cx),
                      centre.y + half + static_cast<int>(CellSize * cy), side, side);
    return square;
}

int PatyEdit::CellIndexAt(int rx, int ry) const
{
    if (!formationRect.Contains(rx, ry))
        return -1;
    for (size_t i = 0; i < cells.size(); ++i)
        if (CellSquare(cells[i].x, cells[i].y).Contains(rx, ry))
            return static_cast<int>(i);
    return -1;
}

int PatyEdit::SlotIndexAt(const PatyRecord& party, int rx, int ry) const
{
    if (!formationRect.Contains(rx, ry))
        return -1;
    // Only the first Count slots are read. Where two squares overlap, the earlier slot wins.
    for (int i = 0; i < party.Count(); ++i) {
        const PatySlot& slot = party.slots[static_cast<size_t>(i)];
        if (CellSquare(slot.x, slot.y).Contains(rx, ry))
            return i;
    }
    return -1;
}

std::string PatyEdit::MemberNameAt(int rx, int ry)
{
    PatyRecord party;
    LoadParty(party);
    const int slot = SlotIndexAt(party, rx, ry);
    return slot >= 0 ? std::string(party.slots[static_cast<size_t>(slot)].Name()) : std::string();
}

bool PatyEdit::SelectMember(int rx, int ry)
{
    const std::string name = MemberNameAt(rx, ry);
    if (name.empty() || !link.GameManager())
        return false;
    ShowEquipmentByName(*link.GameManager(), name);
    return true;
}

HRESULT PatyEdit::Draw(Canvas& canvas, WindowManager& manager)
{
    Attach(manager);
    // Releasing the texture lets the next Paint run instead of returning early, so changes made
    // elsewhere appear.
    if (GameData* game = link.Game(); game && game->ChangeCount() != changeMark)
        renderTexture.Release();
    return BaseWindow::Draw(canvas, manager);
}

HRESULT PatyEdit::Paint(GfxDevice* device, WindowManager& manager)
{
    if (!renderTexture.IsEmpty())
        return S_FALSE;
    Attach(manager);
    TextureCanvas canvas;
    HRESULT result = S_OK;
    const WindowDef* definition = PaintDefinedFrame(*this, device, manager, canvas, result);
    if (!definition)
        return result;
    ReadPlanes(*definition);
    DrawTagText(manager, tagCaption.c_str(), 8, 1);
    cellBox = manager.Host().FindSystemPlane("formbox");
    PatyRecord party;
    LoadParty(party);
    // Recorded after the load, so Draw compares against the game as it was painted.
    if (GameData* game = link.Game())
        changeMark = game->ChangeCount();
    DrawWhite(manager, "default", TacticsName(party.tactics), tacticsRect, TextCenter);
    DrawWhite(manager, "default", "\x81\xa3", upRect, TextCenter);
    DrawWhite(manager, "default", "\x81\xa5", downRect, TextCenter);
    DrawWhite(manager, "default", EhpText(party.ehp), ehpRect, TextCenter);
    const Point centre = formationRect.Center();
    // Without a formbox texture the grid boxes are skipped, but the members are still drawn.
    if (cellBox.texture)
        for (const FormationPlacer::Cell& cell : cells)
            canvas.DrawTexRect(cellBox, centre.x + CellSize * cell.x - static_cast<float>(cellBox.w / 2),
                               centre.y + CellSize * cell.y - static_cast<float>(cellBox.h / 2));
    // Lower rows are drawn over upper ones; equal rows keep the slot order.
    std::vector<int> order;
    for (int i = 0; i < party.Count(); ++i)
        order.push_back(i);
    std::stable_sort(order.begin(), order.end(), [&party](int a, int b) {
        return party.slots[static_cast<size_t>(a)].y < party.slots[static_cast<size_t>(b)].y;
    });
    GameData* game = link.Game();
    for (int i : order) {
        const PatySlot& slot = party.slots[static_cast<size_t>(i)];
        MemberRecord record;
        // A slot whose member the game cannot find is skipped, leaving its cell empty.
        if (game && game->GetMember(slot.Name(), record))
            canvas.DrawCharaImage(CharaImage{record.GetCharaName(game->Services()), CellSquare(slot.x, slot.y), true});
    }
    return S_OK;
}

bool PatyEdit::ChangeEhp(float delta)
{
    PatyRecord party;
    LoadParty(party);
    // The party is reloaded first, so the step applies to the stored value, not to what was last
    // painted.
    party.SetEhp(party.ehp + delta);
    return Store(party);
}

bool PatyEdit::CycleTactics()
{
    PatyRecord party;
    LoadParty(party);
    const int next = party.tactics + 1;
    // Tactics wrap around: from MaxTactics the next click returns to 0.
    party.SetTactics(next > PatyRecord::MaxTactics ? 0 : next);
    return Store(party);
}

bool PatyEdit::OnLeftClick(int rx, int ry)
{
    // At most one of the up, down and tactics buttons acts per click. SelectMember then runs on
    // every click, so clicking a member also opens its equipment.
    if (upRect.Contains(rx, ry))
        ChangeEhp(static_cast<float>(EhpStep));
    else if (downRect.Contains(rx, ry))
        ChangeEhp(static_cast<float>(-EhpStep));
    else if (tacticsRect.Contains(rx, ry))
        CycleTactics();
    SelectMember(rx, ry);
    return true;
}

bool PatyEdit::OnRightDown(WindowManager& manager, MouseEvent& event)
{
    Attach(manager);
    GameData* game = link.Game();
    if (event.dragging || !game)
        return false;
    PatyRecord party;
    LoadParty(party);
    // The event point is made window-relative by subtracting the window's x and y, matching the
    // hit tests.
    const int slot = SlotIndexAt(party, event.x - x, event.y - y);
    if (slot < 0)
        return false;
    // Slot 0 never starts a drag; the dontmove_l message is shown instead and the event counts as
    // handled.
    if (slot == 0) {
        link.ShowSystemMsg("dontmove_l");
        return true;
    }
    MemberRecord record;
    if (!game->GetMember(party.slots[static_cast<size_t>(slot)].Name(), record))
        return false;
    return StartMemberDrag(manager, event, record, partyIndex == ExPatyIndex);
}

bool PatyEdit::OnDrop(DragIcon* icon)
{
    GameData* game = link.Game();
    if (!icon || icon->kind != DragIcon::KindMember || !game)
        return false;
    const std::string name(icon->member.PasonName());
    PatyRecord party;
    LoadParty(party);
    // A member dragged in from outside is first put into the party with -1 as the position, and
    // the party is reloaded to see where it landed.
    if (!party.Contains(name.c_str())) {
        if (!game->PutMemberInPaty(icon->member, partyIndex, -1))
            return false;
        // Taking the member may have emptied and erased an earlier party,
        // which moves this one down: follow it by its new member.
        if (partyIndex != ExPatyIndex)
            partyIndex = game->FindPatyOf(name.c_str());
        renderTexture.Release();
        LoadParty(party);
    }
    const int index = party.IndexOf(name.c_str());
    if (index < 0)
        return false;
    // A member in slot 0 cannot be moved, even one that has just joined an empty party.
    if (index == 0) {
        link.ShowSystemMsg("dontmove_l");
        return true;
    }
    const int target = CellIndexAt(icon->dropX, icon->dropY);
    if (target < 0)
        return false;
    PatySlot& dragged = party.slots[static_cast<size_t>(index)];
    const int displaced = SlotIndexAt(party, icon->dropX, icon->dropY);
    // Dropping onto an occupied square swaps the two. The occupant takes the dragged member's old
    // position, read before it is overwritten below, so members at (1,0) and (0,1) end at (0,1)
    // and (1,0).
    if (displaced >= 0) {
        party.slots[static_cast<size_t>(displaced)].x = dragged.x;
        party.slots[static_cast<size_t>(displaced)].y = dragged.y;
    }
    dragged.x = cells[static_cast<size_t>(target)].x;
    dragged.y = cells[static_cast<size_t>(target)].y;
    // Swapping with slot 0 moves the dragged member into slot 0, then the party resolves
    // overlapping positions against the game.
    if (displaced == 0) {
        party.MoveMember(name.c_str(), 0);
        party.ResolveOverlaps(*game);
    }
    return Store(party);
}

void PatyEdit::GetHoverRect(Rect& rect, WindowManager&, int rx, int ry)
{
    // Buttons take precedence over cells. A point on neither gives an empty rect.
    for (const Rect* button : {&tacticsRect, &upRect, &downRect}) {
        if (button->Contains(rx, ry)) {
            rect = *button;
            return;
        }
    }
    const int cell = CellIndexAt(rx, ry);
    rect = cell >= 0 ? CellSquare(cells[static_cast<size_t>(cell)].x, cells[static_cast<size_t>(cell)].y) : Rect();
}

void PatyEdit::DescribeParts(WindowManager&, std::vector<WindowPart>& parts)
{
    parts.push_back({"tactics", "", tacticsRect.OffsetCopy(x, y)});
    parts.push_back({"eup", "", upRect.OffsetCopy(x, y)});
    parts.push_back({"edown", "", downRect.OffsetCopy(x, y)});
    PatyRecord party;
    LoadParty(party);
    std::string name;
    for (size_t i = 0; i < cells.size(); ++i) {
        const Rect square = CellSquare(cells[i].x, cells[i].y);
        // Each cell is labelled with the member whose square holds the cell's top-left corner, or
        // with an empty label.
        const int slot = SlotIndexAt(party, square.left, square.top);
        const std::string label = slot >= 0 ? std::string(party.slots[static_cast<size_t>(slot)].Name()) : "";
        parts.push_back({FormatString(name, "cell%zu", i), label, square.OffsetCopy(x, y)});
    }
}

} // namespace vorn2
