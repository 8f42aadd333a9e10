/*
 * A balloon that closes on a click. SetText holds the battle pause once a text is accepted.
 * ReadElement and BindUnit may push one camera focus, which Notify pops on close. Notify also
 * plays "msg" and records the close time in a file-level variable shared by every instance.
 * OnMouse uses that time to ignore early clicks on a balloon that appeared well after the previous
 * one closed.
 */
#include "ui/messages/MsgWindow.h"

#include "state/GameData.h"
#include "state/VariableValue.h"
#include "ui/WindowManager.h"
#include "xml/XmlNode.h"

namespace vorn2 {

namespace {

// Shared by every balloon: the guard compares a new balloon with the last close.
double lastClosed = 0.0;

// A right single click does not close the balloon.
bool IsClosingClick(MouseEventType type)
{
    return type == MouseEventType::LeftDown || type == MouseEventType::LeftDblClk ||
           type == MouseEventType::RightDblClk;
}

} // namespace

double MsgWindow::LastClosedAt()
{
    return lastClosed;
}

void MsgWindow::SetLastClosedAt(double time)
{
    lastClosed = time;
}

MsgWindow::MsgWindow(WindowManager& manager) : MsgBase(manager), shownAt(manager.Host().Now()) {}

bool MsgWindow::SetText(const char* newText)
{
    if (!MsgBase::SetText(newText))
        return false;
    // Only an accepted text holds the pause; a null text holds none.
    HoldBattlePause(owner);
    return true;
}

bool MsgWindow::ReadElement(const XmlNode& element)
{
    std::string view = XmlNode(element).GetAttr("view");
    ExpandVariable(view, owner.Host().Game());
    // An empty view, also after expansion, leaves the camera as it is.
    if (!view.empty())
        FocusCamera(owner.Host().ParseLandPosition(view));
    return MsgBase::ReadElement(element);
}

bool MsgWindow::BindUnit(WindowUnit* unit)
{
    MsgBase::BindUnit(unit);
    Vec3 point;
    if (unit && owner.Host().Battle().UnitFocusPoint(*unit, point))
        FocusCamera(point);
    return true;
}

bool MsgWindow::FocusCamera(const Vec3& point)
{
    // One focus per balloon, so the single pop in Notify balances it.
    if (cameraFocused)
        return false;
    owner.Host().PushCameraFocus(point, FocusTime);
    cameraFocused = true;
    return true;
}

HRESULT MsgWindow::Notify(GfxDevice* device, WindowManager& manager, int code)
{
    // A choice's commands may close every window before the choice closes this one.
    if (code == NotifyClose && manager.IsOpen(this)) {
        if (cameraFocused) {
            manager.Host().PopCameraFocus(FocusTime);
            cameraFocused = false;
        }
        manager.Host().PlaySound("msg");
        lastClosed = manager.Host().Now();
    }
    return MsgBase::Notify(device, manager, code);
}

bool MsgWindow::OnMouse(WindowManager& manager, MouseEvent& event)
{
    if (!IsClosingClick(event.type))
        return MsgBase::OnMouse(manager, event);
    const double wait = manager.MessageWait();
    const double now = manager.Host().Now();
    // Example: wait 500, previous close at 1000, shown at 1600 (600 >= 500); a click at 1900 (300
    // <= 500) is ignored and one at 2200 closes. A balloon shown 200 after the previous close is
    // never guarded.
    if (wait > 0.0 && shownAt - lastClosed >= wait && now - shownAt <= wait)
        return true;
    // Consumed either way, and no device is needed to close.
    Notify(nullptr, manager, NotifyClose);
    return true;
}

} // namespace vorn2
