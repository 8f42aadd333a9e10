/*
 * Turns volumes into linear gains and opens devices through the OpenAL back end, falling back to
 * the silent device; one shared device is kept behind a mutex.
 */
#include "platform/audio/Audio.h"

#include "platform/audio/openal/OpenAlDevice.h"

#include <cmath>
#include <cstdio>
#include <mutex>

namespace vorn2::audio {

namespace {

std::mutex sharedLock;
// Held weakly: once its last user lets go it closes, and the next AcquireDevice opens a new one.
std::weak_ptr<Device> sharedDevice;

} // namespace

float GainFromHundredthsDb(int volume)
{
    if (volume <= SilentVolume)
        return 0.0f;
    if (volume >= 0)
        return 1.0f;
    // Gain is ten to the volume/2000: -2000 gives 0.1, -600 about 0.5.
    return static_cast<float>(std::pow(10.0, volume / 2000.0));
}

void QuietenLibraryLogs()
{
    QuietenOpenAlLog();
}

std::shared_ptr<Device> OpenDefaultDevice()
{
    if (auto device = OpenOpenAlDefaultDevice())
        return device;
    std::fputs("vorn2: sound is off: no audio device\n", stderr);
    return OpenSilentDevice();
}

std::shared_ptr<Device> OpenSilentDevice()
{
    return OpenOpenAlLoopbackDevice(LoopbackOptions{}, false);
}

std::shared_ptr<Device> OpenLoopbackDevice(const LoopbackOptions& options)
{
    return OpenOpenAlLoopbackDevice(options, true);
}

std::shared_ptr<Device> AcquireDevice()
{
    std::lock_guard guard(sharedLock);
    if (auto device = sharedDevice.lock())
        return device;
    auto device = OpenDefaultDevice();
    sharedDevice = device;
    return device;
}

void ShareDevice(const std::shared_ptr<Device>& device)
{
    std::lock_guard guard(sharedLock);
    sharedDevice = device;
}

} // namespace vorn2::audio
