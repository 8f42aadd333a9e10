#pragma once

#include "platform/MouseEvent.h"
#include "base/RefCounted.h"
#include "base/Result.h"
#include "base/Value.h"
#include "graphics/FontManager.h"
#include "graphics/PlaneSet.h"
#include "ui/BaseWindow.h"
#include "ui/WindowDefine.h"
#include "ui/WindowTexture.h"

#include <string_view>
#include <vector>

namespace vorn2 {

class Canvas;
class WindowHost;
class XmlNode;

// Layers in use; a larger layer lies in front.
enum WindowLayer : int {
    LayerField = -5,   // the full-screen field window
    LayerNormal = 0,   // ordinary windows
    LayerOverlay = 1,  // "Infomation", "SelectCharactor"
    LayerBalloon = 3,  // message balloons
    LayerCaption = 5,  // "Powered", "TitleWindow"
};

// The open 2D windows over the 3D scene, with what they paint with (skin,
// fonts, layouts, balloon planes).
//
// Order: one list, front first. A window added or raised goes in front of
// every window of its own or a lower layer and behind every window of a
// higher layer, so layers never mix and the window raised last leads its
// layer. Frames draw the list back to front.
//
// Mouse: an event goes to the one front-most visible window under the
// cursor and to no other; while a drag runs, to the captured window wherever
// the cursor is. The game manager offers events to its blocking windows
// first (GameWindowManager).
//
// Closing is deferred: ScheduleClose only queues a window; it stays in the
// list, is still drawn and found until ApplyRemovals at the end of the
// current draw or dispatch, but IsOpen already answers false. So a window may
// close itself inside its own Draw or OnMouse, and every walk over the list
// holds references to the windows it visits.
class WindowManager {
public:
    explicit WindowManager(WindowHost& host);
    virtual ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // The Window element of System/System.xml: the message click guard and
    // the skin files; false when it lists no skin.
    virtual bool ReadConfig(const XmlNode& element);
    virtual HRESULT DrawWindows(Canvas& canvas, const MouseEvent& event);
    virtual bool OnKey(int key, bool isRepeat, const MouseEvent& event);
    virtual void SetCapture(BaseWindow* window);
    virtual HRESULT Broadcast(GfxDevice* device);
    virtual bool Dispatch(BaseWindow* window, MouseEvent& event);

    // Skin, fonts, layouts and balloon planes; the first failure is returned.
    HRESULT Init(GfxDevice* device, int skinNumber);
    // One frame of windows on the back buffer.
    HRESULT DrawAll(GfxDevice* device, const MouseEvent& event);
    bool DispatchMouse(MouseEvent& event);

    // Adds a window or raises an open one; the list holds a reference.
    void BringToFront(BaseWindow* window);
    void AddWindow(BaseWindow* window) { BringToFront(window); }
    void ScheduleClose(BaseWindow* window);
    void ApplyRemovals();
    bool IsOpen(const BaseWindow* window) const;
    // The first open window, front to back, of the kind that shows param (any
    // window of the kind for an empty param). No reference for the caller.
    BaseWindow* FindWindow(std::string_view kind, const Value& param = Value()) const;
    BaseWindow* WindowAt(int px, int py, const BaseWindow* excluded = nullptr) const;
    void NotifyAll(GfxDevice* device, int code);
    void DismissAll();
    bool DismissByKind(std::string_view kind, const Value& param = Value());
    bool SetSkin(int number);
    void GetScreenSize(int& width, int& height) const;
    // Remembers the hovered window and rectangle; true when either changed.
    bool TrackHover(BaseWindow* window, const Rect& rect, bool playSound);

    WindowHost& Host() const { return host; }
    WindowTexture& Skin() { return windowTexture; }
    FontManager& Fonts() { return fonts; }
    WindowDefine& Definitions() { return definitions; }
    const WindowDefine& Definitions() const { return definitions; }
    RectPlaneSet& MessagePlanes() { return messagePlanes; }
    BaseWindow* Captured() const { return captured.Get(); }
    // Front first.
    const std::vector<RefPtr<BaseWindow>>& OpenWindows() const { return openWindows; }

    // Milliseconds a message balloon ignores clicks after it appeared.
    double MessageWait() const { return messageWait; }
    // Relative screen positions new balloons start at.
    float BalloonRelX() const { return balloonRelX; }
    float BalloonRelY() const { return balloonRelY; }
    float TutorialRelX() const { return tutorialRelX; }
    float TutorialRelY() const { return tutorialRelY; }

protected:
    // Empties every list without notifying the windows.
    void ReleaseAll();

private:
    WindowHost& host;
    BaseWindow* hoveredWindow = nullptr; // compared only, never followed
    Rect hoveredRect;
    WindowTexture windowTexture;
    FontManager fonts;
    RefPtr<BaseWindow> captured;
    std::vector<RefPtr<BaseWindow>> openWindows;
    std::vector<RefPtr<BaseWindow>> pendingClose;
    WindowDefine definitions;
    RectPlaneSet messagePlanes;
    double messageWait = 0.0;
    float balloonRelX = 0.5f;
    float balloonRelY = 0.5f;
    float tutorialRelX = 0.5f;
    float tutorialRelY = 0.5f;
};

} // namespace vorn2
