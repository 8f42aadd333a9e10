#pragma once

#include "platform/audio/Audio.h"

namespace vorn2::audio {

// Null when OpenAL cannot open the default output; the libraries' complaints
// about outputs that do not open stay off stderr.
std::shared_ptr<Device> OpenOpenAlDefaultDevice();

// Turns OpenAL Soft's own log off unless the user set its level; effective
// only before its first use in the process.
void QuietenOpenAlLog();

// mixOnRequest: mixed by RenderSamples; otherwise a thread of the device mixes in
// real time into nothing.
std::shared_ptr<Device> OpenOpenAlLoopbackDevice(const LoopbackOptions& options, bool mixOnRequest);

} // namespace vorn2::audio
