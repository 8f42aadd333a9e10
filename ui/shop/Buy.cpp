/*
 * Buy prices a chosen item by count and buys it. Setting the same item again adds one, and the
 * count bought is capped so the held amount stays within MaxCount. Payment comes before the items
 * are added. Sell reuses the window: its count is the number held, its price is half the item's,
 * and executing sells every unit held.
 */
#include "ui/shop/Buy.h"

#include "base/StringHelpers.h"
#include "base/Text.h"
#include "graphics/Canvas.h"
#include "state/GameData.h"
#include "ui/DragIcon.h"
#include "ui/ScreenText.h"
#include "ui/WindowHost.h"
#include "ui/WindowManager.h"

#include <algorithm>
#include <limits>

namespace vorn2 {

// Multiplies in 64 bits, then clamps to 0 through INT32_MAX, so a negative product costs 0 and a
// huge one stops at INT32_MAX.
int32_t ClampedProduct(int64_t price, int64_t count)
{
    const int64_t total = price * count;
    return static_cast<int32_t>(std::clamp<int64_t>(total, 0, std::numeric_limits<int32_t>::max()));
}

Buy::Buy() : acceptCaption(Utf8ToCp932("購入する")) {}

void Buy::OnAttach(WindowManager& manager)
{
    host = &manager.Host();
}

bool Buy::SetValue(const Value& value)
{
    // A flag adds one unit of the current item.
    if (value.GetKind() == Value::Kind::Bool)
        return Increment();
    int32_t id = 0;
    if (value.GetKind() == Value::Kind::Int)
        id = value.AsInt32();
    else
        value.ToInt32(id);
    // An id outside the 16-bit range is refused. A value that does not convert leaves the id at 0,
    // which SetItem refuses.
    if (id < std::numeric_limits<int16_t>::min() || id > std::numeric_limits<int16_t>::max())
        return false;
    return SetItem(id);
}

bool Buy::Increment()
{
    if (count >= MaxCount)
        return false;
    ++count;
    renderTexture.Release();
    return true;
}

bool Buy::SetItem(int id)
{
    if (id < 1 || !host)
        return false;
    // Choosing the item already shown adds one instead of starting over at one.
    if (id == item.ref.id && count > 0)
        return Increment();
    const ItemRecord& record = host->Items().Get(id);
    // A record whose id is below 1 means the table has no such item.
    if (record.ref.id < 1)
        return false;
    item = record;
    count = 1;
    renderTexture.Release();
    return true;
}

int Buy::PurchasableCount() const
{
    if (!host)
        return 0;
    // Only the room left under MaxCount can be bought. For example, room for 3 with a count of 5
    // buys 3; a full stock buys 0.
    return std::clamp(MaxCount - host->Game().GetItemCount(item.ref.id), 0, count);
}

int32_t Buy::GetTotal()
{
    // Priced on the units that can actually be bought, not the count shown.
    return ClampedProduct(item.price, PurchasableCount());
}

bool Buy::Execute()
{
    if (item.ref.id < 1 || !host)
        return false;
    GameData& game = host->Game();
    const int units = PurchasableCount();
    if (units < 1) {
        // A full stock shows the "stockover" message and charges nothing.
        game.Services().ShowSystemMsg("stockover");
        return false;
    }
    // A refused payment adds no items.
    if (!game.Pay(GetTotal()))
        return false;
    game.AddItem(item.ref.id, units);
    game.MarkChanged();
    return true;
}

HRESULT Buy::Paint(GfxDevice* device, WindowManager& manager)
{
    if (!renderTexture.IsEmpty())
        return S_OK;
    const WindowDef* def = manager.Definitions().Find(ClassName());
    if (!def)
        return E_FAIL;
    width = def->w;
    height = def->h;
    acceptRect = DefinitionRect(*def, "accept");
    TextureCanvas canvas;
    HRESULT result = PaintBackground(device, canvas, manager);
    if (FAILED(result))
        return result;
    DrawTagText(manager, ClassName(), 8, 1);
    FontManager& fonts = manager.Fonts();
    std::string text;
    fonts.DrawDefault(item.str.c_str(), DefinitionRect(*def, "name"), AlignCenter, OpaqueWhite);
    fonts.DrawDefault(FormatString(text, Utf8ToCp932("%d 個").c_str(), count).c_str(), DefinitionRect(*def, "count"),
                      AlignCenter, OpaqueWhite);
    fonts.DrawDefault(
        FormatString(text, "%d %s", GetTotal(), MoneyLabel(manager.Host().Game()).c_str()).c_str(),
        DefinitionRect(*def, "money"), AlignCenter, OpaqueWhite);
    fonts.DrawDefault(acceptCaption.c_str(), acceptRect, AlignCenter, OpaqueWhite);
    return S_OK;
}

bool Buy::OnMouse(WindowManager& manager, MouseEvent& event)
{
    Attach(manager);
    return BaseWindow::OnMouse(manager, event);
}

bool Buy::OnLeftClick(int rx, int ry)
{
    if (link.IsLinked() && acceptRect.Contains(rx, ry) && Execute()) {
        WindowManager& manager = *link.Manager();
        // Close notice and sound only follow a purchase that went through.
        Notify(manager.Host().Device(), manager, NotifyClose);
        manager.Host().PlaySound("money");
    }
    return true;
}

void Buy::GetHoverRect(Rect& rect, WindowManager&, int rx, int ry)
{
    rect = acceptRect.Contains(rx, ry) ? acceptRect : Rect();
}

void Buy::DescribeParts(WindowManager&, std::vector<WindowPart>& parts)
{
    parts.push_back(WindowPart{"accept", acceptCaption, acceptRect.OffsetCopy(x, y)});
}

Sell::Sell()
{
    // Replaces the caption set by the Buy constructor.
    acceptCaption = Utf8ToCp932("売却する");
}

bool Sell::SetItem(int id)
{
    if (id < 1 || !host)
        return false;
    const ItemRecord& record = host->Items().Get(id);
    if (record.ref.id < 1)
        return false;
    // The same item again keeps its count and texture as they are.
    if (id == item.ref.id)
        return true;
    item = record;
    // The count shown starts at the number held.
    count = host->Game().GetItemCount(id);
    renderTexture.Release();
    return true;
}

bool Sell::OnDrop(DragIcon* icon)
{
    // Only item icons are taken, by the id of the dragged record.
    return icon && icon->kind == DragIcon::KindItem && SetItem(icon->itemRecord.ref.id);
}

int32_t Sell::GetTotal()
{
    // Integer halving, so a price of 75 sells for 37 each.
    return ClampedProduct(item.price / 2, count);
}

bool Sell::Execute()
{
    if (!host)
        return false;
    GameData& game = host->Game();
    // Counted again at execution, so every unit held now is sold; a count of 0 removes nothing and
    // adds no money.
    count = game.GetItemCount(item.ref.id);
    const int32_t total = GetTotal();
    game.AddItem(item.ref.id, -count);
    game.AddMoney(total);
    return true;
}

} // namespace vorn2
