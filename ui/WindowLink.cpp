/*
 * Holds the one window manager a window acts through and forwards its requests there; each request
 * does nothing or returns null until Link has been called.
 */
#include "ui/WindowLink.h"

#include "state/GameData.h"
#include "state/StateServices.h"
#include "ui/GameWindowManager.h"
#include "ui/WindowHost.h"

namespace vorn2 {

bool WindowLink::Link(WindowManager& linked)
{
    // The first link stays; later managers are refused.
    if (manager)
        return false;
    manager = &linked;
    return true;
}

GameWindowManager* WindowLink::GameManager() const
{
    // Null both when unlinked and when the manager is of another kind.
    return dynamic_cast<GameWindowManager*>(manager);
}

GameData* WindowLink::Game() const
{
    return manager ? &manager->Host().Game() : nullptr;
}

BaseWindow* WindowLink::Show(std::string_view kind, const Value& param) const
{
    GameWindowManager* game = GameManager();
    return game ? game->ShowWindow(kind, param) : nullptr;
}

void WindowLink::ShowSystemMsg(std::string_view key) const
{
    if (manager)
        manager->Host().Game().Services().ShowSystemMsg(key);
}

void WindowLink::PlaySound(std::string_view name) const
{
    if (manager)
        manager->Host().PlaySound(name);
}

} // namespace vorn2
