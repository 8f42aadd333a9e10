/*
 * Keeps the open windows in one front-first list of references, ordered by layer, and runs each
 * frame's drawing, mouse dispatch and notifications over it. Init loads the skin, fonts, layouts
 * and balloon planes the windows paint with. Closing goes through pendingClose, which
 * ApplyRemovals empties after each draw, dispatch or DismissAll. Walks over the list use a copy of
 * the references, so windows may open or close others meanwhile. Capture and hover are kept beside
 * the list.
 */
#include "ui/WindowManager.h"

#include "graphics/Canvas.h"
#include "ui/WindowHost.h"
#include "xml/XmlNode.h"

#include <algorithm>

namespace vorn2 {

WindowManager::WindowManager(WindowHost& host) : host(host), messagePlanes(&host.PlaneFiles()) {}

WindowManager::~WindowManager() = default;

bool WindowManager::ReadConfig(const XmlNode& element)
{
    // msgwait is read whether or not the skin list is valid; only the skin list decides the
    // result.
    messageWait = element.GetAttrFloat("msgwait");
    return windowTexture.ReadFileList(element);
}

HRESULT WindowManager::Init(GfxDevice* device, int skinNumber)
{
    // Stops at the first failure, so later resources stay unloaded and the balloon positions keep
    // their 0.5 defaults.
    HRESULT result = windowTexture.Load(device, skinNumber);
    if (FAILED(result))
        return result;
    if (FAILED(result = fonts.Load(device)))
        return result;
    if (FAILED(result = definitions.Load()))
        return result;
    if (FAILED(result = messagePlanes.LoadFile(device, "System/MsgWndTexture.xml", false)))
        return result;
    if (const WindowDef* balloon = definitions.Find("MsgBase")) {
        // Layout x and y are percent, so an x of 50 gives 0.5.
        balloonRelX = static_cast<float>(balloon->x) * 0.01f;
        balloonRelY = static_cast<float>(balloon->y) * 0.01f;
    }
    if (const WindowDef* tutorial = definitions.Find("Tutorial")) {
        tutorialRelX = static_cast<float>(tutorial->x) * 0.01f;
        tutorialRelY = static_cast<float>(tutorial->y) * 0.01f;
    }
    return S_OK;
}

void WindowManager::BringToFront(BaseWindow* window)
{
    if (!window)
        return;
    // Holds a reference across the erase, so a window whose only reference was the list survives
    // being moved.
    RefPtr<BaseWindow> held(window);
    auto present = std::find(openWindows.begin(), openWindows.end(), held);
    if (present != openWindows.end())
        openWindows.erase(present);
    // Inserts before the first window of the same or a lower layer. For example, adding a layer 0
    // window to [5, 0, -5] gives [5, new, 0, -5].
    auto place = std::find_if(openWindows.begin(), openWindows.end(),
                              [&](const RefPtr<BaseWindow>& open) { return open->layer <= window->layer; });
    openWindows.insert(place, held);
}

void WindowManager::ScheduleClose(BaseWindow* window)
{
    // Windows not in the list are ignored. A window queued twice is removed once, because the
    // second find misses it.
    if (window && std::find(openWindows.begin(), openWindows.end(), RefPtr<BaseWindow>(window)) != openWindows.end())
        pendingClose.emplace_back(window);
}

void WindowManager::ApplyRemovals()
{
    // Released windows may close others from their destructors: take the list first.
    std::vector<RefPtr<BaseWindow>> closing = std::move(pendingClose);
    // Clearing makes sure the moved-from vector is empty; closes queued during the loop wait for
    // the next call.
    pendingClose.clear();
    for (const RefPtr<BaseWindow>& window : closing) {
        auto open = std::find(openWindows.begin(), openWindows.end(), window);
        if (open == openWindows.end())
            continue;
        // Drops the hover record so it does not name a window that leaves the list.
        if (hoveredWindow == window.Get())
            TrackHover(nullptr, Rect(), false);
        openWindows.erase(open);
    }
}

bool WindowManager::IsOpen(const BaseWindow* window) const
{
    if (!window)
        return false;
    auto holds = [window](const RefPtr<BaseWindow>& entry) { return entry.Get() == window; };
    if (std::any_of(pendingClose.begin(), pendingClose.end(), holds))
        return false;
    return std::any_of(openWindows.begin(), openWindows.end(), holds);
}

BaseWindow* WindowManager::FindWindow(std::string_view kind, const Value& param) const
{
    for (const RefPtr<BaseWindow>& window : openWindows) {
        const char* name = window->ClassName();
        // A window without a class name matches only an empty kind.
        if (std::string_view(name ? name : "") != kind)
            continue;
        if (param.IsEmpty() || window->TestValue(param))
            return window.Get();
    }
    return nullptr;
}

BaseWindow* WindowManager::WindowAt(int px, int py, const BaseWindow* excluded) const
{
    for (const RefPtr<BaseWindow>& window : openWindows)
        if (window.Get() != excluded && window->HitTest(px, py))
            return window.Get();
    return nullptr;
}

bool WindowManager::DispatchMouse(MouseEvent& event)
{
    // The reference keeps the target alive if it closes itself in its own handler.
    RefPtr<BaseWindow> target(WindowAt(event.x, event.y));
    bool handled = Dispatch(target.Get(), event);
    ApplyRemovals();
    return handled;
}

bool WindowManager::Dispatch(BaseWindow* window, MouseEvent& event)
{
    // While dragging, the captured window gets the event wherever the cursor is, and the window
    // passed in is ignored.
    if (event.dragging && captured) {
        RefPtr<BaseWindow> held = captured;
        return held->OnMouse(*this, event);
    }
    return window ? window->OnMouse(*this, event) : false;
}

HRESULT WindowManager::DrawAll(GfxDevice* device, const MouseEvent& event)
{
    Canvas canvas;
    HRESULT result = canvas.BeginBackBuffer(device);
    // On failure nothing is drawn, and queued closes wait for a later pass.
    if (FAILED(result))
        return result;
    DrawWindows(canvas, event);
    canvas.End();
    ApplyRemovals();
    return S_OK;
}

HRESULT WindowManager::DrawWindows(Canvas& canvas, const MouseEvent& event)
{
    // Found before any window draws, so windows opened during drawing cannot take the hover this
    // frame.
    RefPtr<BaseWindow> under(WindowAt(event.x, event.y));
    // Windows may open, raise or close windows while they draw.
    std::vector<RefPtr<BaseWindow>> visiting = openWindows;
    // The copy is walked from its end, back to front, so front windows paint last; windows added
    // meanwhile wait for the next frame.
    for (auto window = visiting.rbegin(); window != visiting.rend(); ++window) {
        (*window)->Draw(canvas, *this);
        // A window being dragged under its own capture draws no hover.
        if (*window == under && !(event.dragging && under == captured))
            under->DrawHover(canvas, *this, event);
    }
    return S_OK;
}

bool WindowManager::OnKey(int, bool, const MouseEvent&)
{
    return false;
}

void WindowManager::SetCapture(BaseWindow* window)
{
    captured = window;
}

void WindowManager::NotifyAll(GfxDevice* device, int code)
{
    std::vector<RefPtr<BaseWindow>> visiting = openWindows;
    for (const RefPtr<BaseWindow>& window : visiting)
        window->Notify(device, *this, code);
}

HRESULT WindowManager::Broadcast(GfxDevice* device)
{
    fonts.ReleaseFonts();
    NotifyAll(device, NotifyDiscard);
    // The captured window is notified too, even when it no longer sits in the list.
    if (RefPtr<BaseWindow> held = captured)
        held->Notify(device, *this, NotifyDiscard);
    return S_OK;
}

void WindowManager::DismissAll()
{
    std::vector<RefPtr<BaseWindow>> visiting = openWindows;
    for (const RefPtr<BaseWindow>& window : visiting)
        window->Dismiss(*this);
    ApplyRemovals();
}

bool WindowManager::DismissByKind(std::string_view kind, const Value& param)
{
    RefPtr<BaseWindow> window(FindWindow(kind, param));
    // The reference holds the window through Dismiss; removal waits for the next ApplyRemovals.
    return window ? window->Dismiss(*this) : false;
}

bool WindowManager::SetSkin(int number)
{
    GfxDevice* device = host.Device();
    // Device resources are discarded before the new skin is selected; the result reports only the
    // skin selection.
    Broadcast(device);
    return SUCCEEDED(windowTexture.SelectSkin(device, number));
}

void WindowManager::GetScreenSize(int& width, int& height) const
{
    host.ScreenSize(width, height);
}

bool WindowManager::TrackHover(BaseWindow* window, const Rect& rect, bool playSound)
{
    auto same = [](const Rect& a, const Rect& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    // For example, the same window with the same rectangle changes nothing and plays no sound.
    if (window == hoveredWindow && same(rect, hoveredRect))
        return false;
    hoveredWindow = window;
    hoveredRect = rect;
    // A null window, or a rectangle collapsed to one point, clears the hover and still returns
    // true, but plays no sound.
    if (!window || (rect.left == rect.right && rect.top == rect.bottom)) {
        hoveredWindow = nullptr;
        hoveredRect = Rect();
    } else if (playSound) {
        host.PlaySound("cursor");
    }
    return true;
}

void WindowManager::ReleaseAll()
{
    // The moved list keeps its references until the function returns, after capture and hover are
    // reset; queued closes find nothing and are dropped.
    std::vector<RefPtr<BaseWindow>> releasing = std::move(openWindows);
    openWindows.clear();
    ApplyRemovals();
    captured.Reset();
    hoveredWindow = nullptr;
    hoveredRect = Rect();
}

} // namespace vorn2
