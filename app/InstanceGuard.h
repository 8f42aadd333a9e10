#pragma once

#include "platform/instance/Instance.h"
#include "platform/instance/SettingsMessage.h"

#include <cstdint>
#include <filesystem>

namespace vorn2 {

// Sends a settings message to the copy running on the game folder.
class BroadcastMessage {
public:
    virtual ~BroadcastMessage() = default;

    // False when no copy listens or it did not acknowledge.
    bool Broadcast(uint32_t kind, uint32_t value);
};

// Tells the first copy of the game from later ones and carries the settings
// messages to the running copy.
class InstanceGuard : public BroadcastMessage {
public:
    InstanceGuard();

    // False for a later copy, which has asked the first to come to the front.
    bool IsFirst();
    // Opens the settings channel of the first copy. Called once start-up has
    // finished: until then a later copy or the settings tool finds nobody
    // listening and gives up at once instead of waiting for an answer.
    bool Listen();
    // Takes the messages that arrived and hands each to HandleMessage.
    void Poll();
    // Handled for every kind; acts only once the application is initialised.
    bool HandleMessage(uint32_t kind, uint32_t value);

private:
    InstanceLock lock;
    std::filesystem::path socketFile;
    SettingsReceiver receiver;
    bool isFirst = true;
};

} // namespace vorn2
