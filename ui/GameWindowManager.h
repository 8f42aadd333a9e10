#pragma once

// Stand-in until the window manager lands: only what the application calls.

#include "base/Result.h"
#include "base/StandInTrace.h"
#include "xml/XmlNode.h"

#include <string>

namespace vorn2 {

class GfxDevice;
struct MouseEvent;

class WindowManager {
public:
    virtual ~WindowManager() = default;
    bool ReadConfig(const XmlNode&)
    {
        TraceStandIn("WindowManager::ReadConfig");
        return true;
    }
    HRESULT Init(GfxDevice*)
    {
        TraceStandIn("WindowManager::Init");
        return S_OK;
    }
    HRESULT DrawAll(GfxDevice*, MouseEvent&)
    {
        TraceStandIn("WindowManager::DrawAll");
        return S_OK;
    }
    bool DispatchMouse(MouseEvent&)
    {
        TraceStandIn("WindowManager::DispatchMouse");
        return false;
    }
    void Broadcast(GfxDevice*) { TraceStandIn("WindowManager::Broadcast"); }
    bool SetSkin(int number)
    {
        TraceStandIn("WindowManager::SetSkin " + std::to_string(number));
        return true;
    }
};

class GameWindowManager : public WindowManager {
public:
    void CloseAll() { TraceStandIn("GameWindowManager::CloseAll"); }
    bool ShowFieldWindow(int mode)
    {
        TraceStandIn("GameWindowManager::ShowFieldWindow " + std::to_string(mode));
        return true;
    }
    bool OnKey(int key, bool, MouseEvent&)
    {
        TraceStandIn("GameWindowManager::OnKey " + std::to_string(key));
        return false;
    }
    bool ShowPopupMsg(void*, const std::string&)
    {
        TraceStandIn("GameWindowManager::ShowPopupMsg");
        return true;
    }
    bool IsBlockingEmpty() const { return true; }
    int BlockingCount() const { return 0; }
};

} // namespace vorn2
