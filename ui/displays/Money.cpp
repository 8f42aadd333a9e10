/*
 * Shows the game's money with its unit label, placed automatically at relative position (1, 1).
 * Draw reads the money on every frame and releases the texture when it differs from the amount
 * shown. Paint then draws the defined frame and tag, the amount aligned right in the "money" plane
 * and the label in the "unit" plane.
 */
#include "ui/displays/Money.h"

#include "base/StringHelpers.h"
#include "graphics/Canvas.h"
#include "ui/ScreenText.h"
#include "state/GameData.h"
#include "ui/WindowHost.h"
#include "ui/WindowManager.h"

namespace vorn2 {

namespace {

// Right-aligned (DT_RIGHT).

Rect PlaneRect(const WindowDef& def, const char* name)
{
    // A plane missing from the definition gives a default Rect.
    Rect rect;
    if (const WindowPlane* plane = def.FindPlane(name))
        rect.SetPosSize(plane->x, plane->y, plane->w, plane->h);
    return rect;
}

} // namespace

Money::Money()
{
    autoPlace = true;
    relX = 1.0f;
    relY = 1.0f;
    closable = false;
    draggable = false;
}

HRESULT Money::Draw(Canvas& canvas, WindowManager& manager)
{
    int32_t money = manager.Host().Game().Money();
    if (money != shownMoney) {
        renderTexture.Release();
        // Stored before the base draw, so a repaint it triggers formats the new amount.
        shownMoney = money;
    }
    return BaseWindow::Draw(canvas, manager);
}

HRESULT Money::Paint(GfxDevice* device, WindowManager& manager)
{
    if (!renderTexture.IsEmpty())
        return S_OK;
    const WindowDef* def = manager.Definitions().Find(KindName);
    if (!def)
        return E_FAIL;
    width = def->w;
    height = def->h;
    TextureCanvas canvas;
    HRESULT result = PaintBackground(device, canvas, manager);
    if (FAILED(result))
        return result;
    DrawTagText(manager, KindName, 8, 1);
    // A definition without a money plane fails after the background and tag were already painted.
    if (!def->FindPlane("money"))
        return E_FAIL;
    std::string amount;
    FormatString(amount, "%d", shownMoney);
    FontManager& fonts = manager.Fonts();
    fonts.DrawText("default", amount.c_str(), PlaneRect(*def, "money"), AlignRight, 0xFFFFFFFF);
    // The label comes from the game settings; a missing "unit" plane gives it a default Rect.
    fonts.DrawText("default", manager.Host().Game().Settings().moneyLabel.c_str(), PlaneRect(*def, "unit"), 0,
                   0xFFFFFFFF);
    return S_OK;
}

} // namespace vorn2
