#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace vorn2::music {

struct ChannelMessage {
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
};

// The settings of one MIDI channel that stay in force until a message changes
// them, starting from a General MIDI synthesiser's reset values. A song that
// jumps back to an earlier point has to put them back as they were there.
class ChannelSettings {
public:
    ChannelSettings();

    // Follows a channel message sent to this channel.
    void Apply(uint8_t status, uint8_t data1, uint8_t data2);
    // Appends the messages on this channel that turn a channel set as `from` into this one.
    void AppendChangesFrom(const ChannelSettings& from, uint8_t channel, std::vector<ChannelMessage>& out) const;

    bool operator==(const ChannelSettings&) const = default;

private:
    struct Instrument {
        uint8_t bankMsb = 0;
        uint8_t bankLsb = 0;
        uint8_t program = 0;
        bool operator==(const Instrument&) const = default;
    };
    // Data entry reaches the registered parameter selected last, unless a
    // non-registered one was selected after it.
    struct ParameterSelection {
        uint8_t registeredMsb = 127;
        uint8_t registeredLsb = 127;
        uint8_t nonRegisteredMsb = 127;
        uint8_t nonRegisteredLsb = 127;
        bool nonRegistered = false;
        bool operator==(const ParameterSelection&) const = default;
    };

    void Controller(uint8_t number, uint8_t value);
    bool BendRangeSelected() const;

    Instrument instrument_;
    // The bank for the next program change.
    uint8_t bankMsb_ = 0;
    uint8_t bankLsb_ = 0;
    // Modulation, volume, pan, expression and sustain pedal, in that order.
    std::array<uint8_t, 5> controllers_ = {};
    static constexpr uint16_t CentredBend = 0x2000;
    uint16_t bend_ = CentredBend;
    uint8_t bendRangeSemitones_ = 2;
    uint8_t bendRangeCents_ = 0;
    ParameterSelection selection_;

};

} // namespace vorn2::music
