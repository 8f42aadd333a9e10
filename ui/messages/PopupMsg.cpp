/*
 * A balloon that closes itself: SetText restarts its life, and Draw notifies close once Life has
 * passed since then, otherwise drawing like MsgBase.
 */
#include "ui/messages/PopupMsg.h"

#include "ui/WindowManager.h"

namespace vorn2 {

PopupMsg::PopupMsg(WindowManager& manager) : MsgBase(manager), shownAt(manager.Host().Now()) {}

bool PopupMsg::SetText(const char* newText)
{
    if (!MsgBase::SetText(newText))
        return false;
    shownAt = owner.Host().Now();
    return true;
}

HRESULT PopupMsg::Draw(Canvas& canvas, WindowManager& manager)
{
    if (manager.Host().Now() - shownAt > Life) {
        Notify(nullptr, manager, NotifyClose);
        return S_OK;
    }
    return DrawBalloon(canvas, manager);
}

} // namespace vorn2
