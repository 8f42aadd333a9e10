/*
 * Sets up the music output. Create makes a FluidSynth synthesiser at the device's sample rate and
 * a sequencer that drives it, then registers the Performance as a stream source so the device
 * pulls Render on its own thread. Play, Stop, IsPlaying and Render all hold lock_, so a control
 * call never changes the sequencer in the middle of a render.
 */
#include "platform/music/Music.h"

#include "platform/music/fluidsynth/FluidSynth.h"

namespace vorn2::music {

std::unique_ptr<Performance> Performance::Create(std::shared_ptr<audio::Device> device)
{
    if (!device)
        return nullptr;
    auto synth = CreateFluidSynth(device->SampleRate());
    if (!synth)
        return nullptr;
    std::unique_ptr<Performance> performance(new Performance(device, std::move(synth)));
    performance->stream_ = device->CreateStream(*performance);
    if (!performance->stream_)
        return nullptr;
    return performance;
}

Performance::Performance(std::shared_ptr<audio::Device> device, std::unique_ptr<MidiSynth> synth)
    : device_(std::move(device)), synth_(std::move(synth)), sequencer_(*synth_, device_->SampleRate())
{
}

Performance::~Performance()
{
    // The stream goes first: once it is gone nothing pulls samples any more.
    stream_.reset();
}

void Performance::Play(std::shared_ptr<const MidiSong> song, int64_t loopStart)
{
    std::lock_guard guard(lock_);
    sequencer_.Play(std::move(song), loopStart);
}

void Performance::Stop()
{
    std::lock_guard guard(lock_);
    sequencer_.Stop();
}

bool Performance::IsPlaying() const
{
    std::lock_guard guard(lock_);
    return sequencer_.IsPlaying();
}

bool Performance::SetVolume(int volume)
{
    // This call does not take lock_, because it changes only the stream and never the sequencer.
    return stream_->SetVolume(volume);
}

void Performance::Render(float* stereo, int frames)
{
    std::lock_guard guard(lock_);
    sequencer_.Render(stereo, frames);
}

} // namespace vorn2::music
