/*
 * Base for party screens built around one scrolling list. Draw drops the cached area textures when
 * the game's change count differs from the one saved when the list was last begun, so the next
 * paint rebuilds the list. Paint draws the frame, the caption and the subclass's content, then
 * paints area 0, adding it on first use.
 */
#include "ui/party/PartyListWindow.h"

#include "graphics/Canvas.h"
#include "state/GameData.h"
#include "ui/ScreenText.h"
#include "ui/WindowManager.h"

namespace vorn2 {

HRESULT PartyListWindow::Draw(Canvas& canvas, WindowManager& manager)
{
    Attach(manager);
    if (GameData* game = link.Game(); game && game->ChangeCount() != changeMark)
        ReleaseAreaTextures();
    return ScrollWindow::Draw(canvas, manager);
}

bool PartyListWindow::OnMouse(WindowManager& manager, MouseEvent& event)
{
    Attach(manager);
    return ScrollWindow::OnMouse(manager, event);
}

bool PartyListWindow::ApplyDefinition(WindowManager& manager)
{
    Attach(manager);
    if (const WindowDef* definition = manager.Definitions().Find(ClassName()))
        ReadDefinition(*definition);
    return ScrollWindow::ApplyDefinition(manager);
}

HRESULT PartyListWindow::BeginList(GfxDevice* device, const Rect& view, int contentHeight, TextureCanvas& canvas)
{
    ScrollArea* area = Area(0);
    GameData* game = link.Game();
    if (!area || !game)
        return E_FAIL;
    // Saved at the start of each list paint, so Draw can tell when the game has changed since.
    changeMark = game->ChangeCount();
    // Held across Init so the list reopens at the scroll position it had.
    ScrollKeeper keeper(*area);
    area->Init(view, contentHeight);
    return area->BeginPaint(device, canvas);
}

HRESULT PartyListWindow::Paint(GfxDevice* device, WindowManager& manager)
{
    if (!renderTexture.IsEmpty())
        return S_OK;
    Attach(manager);
    TextureCanvas canvas;
    HRESULT result = S_OK;
    const WindowDef* definition = PaintDefinedFrame(*this, device, manager, canvas, result);
    if (!definition)
        return result;
    ReadDefinition(*definition);
    DrawTagText(manager, Caption(), 8, 1);
    PaintFrameContent(canvas, manager);
    canvas.End();
    if (AreaCount() == 0)
        AddArea();
    PaintArea(device, manager, 0);
    return S_OK;
}

} // namespace vorn2
