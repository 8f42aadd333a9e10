/*
 * Gives a party screen a link to the game window manager, through which it opens windows, shows
 * system messages and plays sounds. Each call does nothing, or returns null, until Link has
 * succeeded. Free helpers start member drags, read definition planes, paint a defined frame and
 * draw white text.
 */
#include "ui/PartyWindowLink.h"

#include "graphics/Canvas.h"
#include "state/GameData.h"
#include "state/StateServices.h"
#include "ui/DragIcon.h"
#include "ui/GameWindowManager.h"
#include "ui/WindowHost.h"

#include <cstdlib>

namespace vorn2 {

void PartyWindowLink::Link(WindowManager& linked)
{
    // Only the first successful link is kept. A manager that is not a GameWindowManager leaves the
    // link empty, so a later call can still set it.
    if (!manager)
        manager = dynamic_cast<GameWindowManager*>(&linked);
}

GameData* PartyWindowLink::Game() const
{
    return manager ? &manager->Host().Game() : nullptr;
}

BaseWindow* PartyWindowLink::Show(std::string_view kind, const Value& param) const
{
    return manager ? manager->ShowWindow(kind, param) : nullptr;
}

void PartyWindowLink::ShowSystemMsg(std::string_view key) const
{
    if (manager)
        manager->Host().Game().Services().ShowSystemMsg(key);
}

void PartyWindowLink::PlaySound(std::string_view name) const
{
    if (manager)
        manager->Host().PlaySound(name);
}

bool StartMemberDrag(WindowManager& manager, MouseEvent& event, const MemberRecord& record, bool fromExParty)
{
    RefPtr<DragIcon> icon(new DragIcon(manager.Host().Now()));
    // When SetMember refuses the record, the icon is released on return and no drag begins.
    if (!icon->SetMember(record, fromExParty, manager.Host().Game().Services()))
        return false;
    return icon->StartDrag(manager, event);
}

Rect DefinitionPlane(const WindowDef& definition, std::string_view name)
{
    const WindowPlane* plane = definition.FindPlane(name);
    if (!plane)
        return Rect();
    Rect rect;
    // Negative plane sizes are made positive, so the rectangle always spans right and down from
    // the plane's position.
    rect.SetPosSize(plane->x, plane->y, std::abs(plane->w), std::abs(plane->h));
    return rect;
}

const WindowDef* PaintDefinedFrame(BaseWindow& window, GfxDevice* device, WindowManager& manager,
                                   TextureCanvas& canvas, HRESULT& result)
{
    const WindowDef* definition = manager.Definitions().Find(window.ClassName());
    if (!definition) {
        result = E_FAIL;
        return nullptr;
    }
    // The size is taken from the definition before the background is painted.
    window.width = definition->w;
    window.height = definition->h;
    result = window.PaintBackground(device, canvas, manager);
    // A failed background paint keeps its result and returns null, just as a missing definition
    // does.
    return FAILED(result) ? nullptr : definition;
}

void DrawWhite(WindowManager& manager, const char* font, const std::string& text, const Rect& rect, uint32_t format)
{
    // 0xFFFFFFFF is the opaque white colour.
    manager.Fonts().DrawText(font, text.c_str(), rect, format, 0xFFFFFFFF);
}

} // namespace vorn2
