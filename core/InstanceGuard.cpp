#include "core/InstanceGuard.h"

#include "core/Application.h"


namespace vorn2 {

// The transport between copies; none until the platform provides one.
class InstanceChannel {
public:
    bool TakeLock() { return true; }
    bool Send(uint32_t, uint32_t) { return false; }
    bool Receive(uint32_t&, uint32_t&) { return false; }
};

BroadcastMessage::BroadcastMessage() : channel(std::make_unique<InstanceChannel>()) {}

BroadcastMessage::~BroadcastMessage() = default;

bool BroadcastMessage::Broadcast(uint32_t kind, uint32_t value)
{
    return channel->Send(kind, value);
}

InstanceGuard::InstanceGuard()
{
    isFirst = channel->TakeLock();
}

InstanceGuard::~InstanceGuard() = default;

bool InstanceGuard::IsFirst()
{
    if (isFirst)
        return true;
    Broadcast(SettingsComeToFront, 1);
    return false;
}

void InstanceGuard::Poll()
{
    uint32_t kind = 0;
    uint32_t value = 0;
    while (channel->Receive(kind, value))
        HandleMessage(kind, value);
}

bool InstanceGuard::HandleMessage(uint32_t kind, uint32_t value)
{
    Application* app = GetApplication();
    if (!app || !app->IsInitialised())
        return true;
    return app->HandleSettingsMessage(kind, value);
}

} // namespace vorn2
