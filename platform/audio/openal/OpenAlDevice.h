#pragma once

#include "platform/audio/Audio.h"

namespace vorn2::audio {

// Null when OpenAL cannot open the default output.
std::shared_ptr<Device> OpenOpenAlDefaultDevice();

// mixOnRequest: mixed by RenderSamples; otherwise a thread of the device mixes in
// real time into nothing.
std::shared_ptr<Device> OpenOpenAlLoopbackDevice(const LoopbackOptions& options, bool mixOnRequest);

} // namespace vorn2::audio
