#include "platform/music/Sequencer.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vorn2::music {

namespace {

// Positions add up piece by piece in floating point; an event this close counts as reached.
constexpr double TimeAllowance = 1e-6;

} // namespace

Sequencer::Sequencer(MidiSynth& synth, int sampleRate) : synth_(synth), sampleRate_(sampleRate) {}

void Sequencer::Play(std::shared_ptr<const MidiSong> song, int64_t loopStart)
{
    synth_.Reset();
    song_ = std::move(song);
    nextEvent_ = 0;
    position_ = 0.0;
    tempo_ = DefaultTempo;
    if (!song_)
        return;

    PrepareLoop(loopStart > 0 && loopStart < song_->Length() ? loopStart : 0);
}

void Sequencer::PrepareLoop(int64_t loopStart)
{
    loopStart_ = loopStart;
    const auto& events = song_->Events();
    auto first = std::lower_bound(events.begin(), events.end(), loopStart_,
                                  [](const MidiEvent& event, int64_t time) { return event.time < time; });
    loopEvent_ = static_cast<size_t>(first - events.begin());

    // What is in force on arrival at the loop start, and at the end; events at
    // the loop start itself are played again after the jump. A song's events
    // always lead from the one to the other, so what differs is known now.
    auto follow = [](std::array<ChannelSettings, 16>& channels, const MidiEvent& event) {
        if (event.kind == MidiEvent::Kind::Channel)
            channels[event.status & 0x0F].Apply(event.status, event.data1, event.data2);
    };
    loopTempo_ = DefaultTempo;
    std::array<ChannelSettings, 16> atLoopStart;
    for (auto event = events.begin(); event != first; ++event) {
        if (event->kind == MidiEvent::Kind::Tempo)
            loopTempo_ = event->value;
        follow(atLoopStart, *event);
    }
    std::array<ChannelSettings, 16> atEnd = atLoopStart;
    for (auto event = first; event != events.end(); ++event)
        follow(atEnd, *event);
    loopSettings_.clear();
    for (uint8_t channel = 0; channel < atLoopStart.size(); ++channel)
        atLoopStart[channel].AppendChangesFrom(atEnd[channel], channel, loopSettings_);
}

void Sequencer::Stop()
{
    synth_.Reset();
    song_.reset();
}

double Sequencer::FramesPerMusicTime() const
{
    return tempo_ * sampleRate_ / (1.0e6 * MusicTimePerQuarter);
}

void Sequencer::DispatchDueEvents()
{
    const auto& events = song_->Events();
    while (nextEvent_ < events.size() && events[nextEvent_].time <= position_ + TimeAllowance) {
        const MidiEvent& event = events[nextEvent_++];
        switch (event.kind) {
        case MidiEvent::Kind::Channel:
            synth_.ChannelMessage(event.status, event.data1, event.data2);
            break;
        case MidiEvent::Kind::SystemExclusive:
            synth_.SystemExclusive(song_->SystemExclusiveBytes(event));
            break;
        case MidiEvent::Kind::Tempo:
            tempo_ = event.value;
            break;
        }
    }
}

void Sequencer::JumpToLoopStart()
{
    // The fraction of a sample that ran past the end carries over.
    position_ = static_cast<double>(loopStart_) + (position_ - static_cast<double>(song_->Length()));
    nextEvent_ = loopEvent_;
    tempo_ = loopTempo_;
    for (const ChannelMessage& message : loopSettings_)
        synth_.ChannelMessage(message.status, message.data1, message.data2);
}

void Sequencer::Render(float* stereo, int frames)
{
    while (frames > 0) {
        if (!song_) {
            synth_.Render(stereo, frames);
            return;
        }
        DispatchDueEvents();
        const auto length = static_cast<double>(song_->Length());
        if (length <= 0.0) {
            // Nothing to repeat: the song's events have sounded and time stands still.
            synth_.Render(stereo, frames);
            return;
        }
        if (position_ + TimeAllowance >= length) {
            JumpToLoopStart();
            continue;
        }
        const auto& events = song_->Events();
        double target = nextEvent_ < events.size() ? std::min<double>(events[nextEvent_].time, length) : length;
        const double framesPerTime = FramesPerMusicTime();
        double framesToTarget = std::ceil((target - position_ - TimeAllowance) * framesPerTime);
        int piece = static_cast<int>(std::clamp<double>(framesToTarget, 1.0, frames));
        synth_.Render(stereo, piece);
        stereo += piece * 2;
        frames -= piece;
        position_ += piece / framesPerTime;
    }
}

} // namespace vorn2::music
