#pragma once

#include <cstdint>
#include <memory>

namespace vorn2 {

class InstanceChannel;

// Kinds of the settings message; the value is an integer or the bits of a float.
enum SettingsKind : uint32_t {
    SettingsComeToFront = 1,
    SettingsScale = 3,
    SettingsMusicVolume = 5,
    SettingsSoundVolume = 6,
    SettingsWindowSkin = 7,
    SettingsPixelOffset = 8,
};

// Sends the settings message to the running copy.
class BroadcastMessage {
public:
    BroadcastMessage();
    virtual ~BroadcastMessage();

    // False when no copy listens.
    bool Broadcast(uint32_t kind, uint32_t value);

protected:
    std::unique_ptr<InstanceChannel> channel;
};

// Tells the first copy of the game from later ones and carries the settings
// messages to the running copy.
class InstanceGuard : public BroadcastMessage {
public:
    InstanceGuard();
    ~InstanceGuard() override;

    // False for a later copy, which has asked the first to come to the front.
    bool IsFirst();
    // Takes the messages that arrived and hands each to HandleMessage.
    void Poll();
    // Handled for every kind; acts only once the application is initialised.
    bool HandleMessage(uint32_t kind, uint32_t value);

private:
    bool isFirst = true;
};

} // namespace vorn2
