#pragma once

#include "platform/music/MidiSynth.h"

#include <memory>

namespace vorn2::music {

// A FluidSynth synthesiser with the General MIDI sound font, rendering on demand
// without an audio driver. Null when the synthesiser or the sound font cannot be made.
std::unique_ptr<MidiSynth> CreateFluidSynth(int sampleRate);

} // namespace vorn2::music
