#pragma once

#include <cstdint>
#include <span>

namespace vorn2::music {

// What the sequencer plays into: a General MIDI synthesiser rendering stereo.
class MidiSynth {
public:
    virtual ~MidiSynth() = default;
    virtual void ChannelMessage(uint8_t status, uint8_t data1, uint8_t data2) = 0;
    // The message bytes without the leading 0xF0 and the closing 0xF7.
    virtual void SystemExclusive(std::span<const uint8_t> data) = 0;
    // Silences every voice at once and returns programs and controllers to their defaults.
    virtual void Reset() = 0;
    // Fills frames of interleaved stereo floats.
    virtual void Render(float* stereo, int frames) = 0;
};

} // namespace vorn2::music
