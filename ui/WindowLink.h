#pragma once

#include "base/Value.h"

#include <string_view>

namespace vorn2 {

class BaseWindow;
class GameData;
class GameWindowManager;
class WindowManager;

// The window manager a window acts through. The factory makes windows
// without one, so a window links the manager that makes it by its kind, or
// else the first that lays it out, draws it or hands it input; the first
// link stays. Clicks and drops then open other windows through it.
class WindowLink {
public:
    // False when the window was linked already.
    bool Link(WindowManager& linked);
    bool IsLinked() const { return manager != nullptr; }
    // Null until linked.
    WindowManager* Manager() const { return manager; }
    // Null until linked, and when the manager is not the game's.
    GameWindowManager* GameManager() const;
    // Null until linked.
    GameData* Game() const;
    // Opens or raises one window of the kind with the parameter; null when
    // unlinked, not linked to the game's manager or unmade.
    BaseWindow* Show(std::string_view kind, const Value& param = Value()) const;
    void ShowSystemMsg(std::string_view key) const;
    void PlaySound(std::string_view name) const;

private:
    WindowManager* manager = nullptr;
};

} // namespace vorn2
