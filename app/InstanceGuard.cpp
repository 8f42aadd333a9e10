#include "app/InstanceGuard.h"

#include "app/Application.h"
#include "platform/DataPath.h"

namespace vorn2 {

bool BroadcastMessage::Broadcast(uint32_t kind, uint32_t value)
{
    return SendSettingsMessage(kind, value);
}

InstanceGuard::InstanceGuard()
{
    InstancePaths paths;
    // Without a private runtime folder there is no channel, and every copy runs.
    if (!FindInstancePaths(GameFolder(), paths))
        return;
    // Only a lock held by another copy makes this one a later copy; any other
    // failure lets the game start.
    if (lock.Acquire(paths.lockFile) == InstanceLock::Outcome::HeldByAnother) {
        isFirst = false;
        return;
    }
    if (lock.Held())
        socketFile = paths.socketFile;
}

bool InstanceGuard::IsFirst()
{
    if (isFirst)
        return true;
    Broadcast(SettingsKind::BringToFront, 1);
    return false;
}

bool InstanceGuard::Listen()
{
    if (!lock.Held())
        return false;
    return receiver.IsOpen() || receiver.Open(socketFile);
}

void InstanceGuard::Poll()
{
    receiver.Poll([this](const SettingsMessage& message) { HandleMessage(message.kind, message.value); });
}

bool InstanceGuard::HandleMessage(uint32_t kind, uint32_t value)
{
    Application* app = GetApplication();
    if (!app || !app->IsInitialised())
        return true;
    return app->HandleSettingsMessage(kind, value);
}

} // namespace vorn2
