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

bool Sequencer::IsEventDue() const
{
    const auto& events = song_->Events();
    return nextEvent_ < events.size() && events[nextEvent_].time <= position_ + TimeAllowance;
}

void Sequencer::DispatchDueEvents(size_t limit)
{
    const auto& events = song_->Events();
    while (nextEvent_ < limit && IsEventDue()) {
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

void Sequencer::SkipAhead(int frames)
{
    const double length = static_cast<double>(song_->Length());
    const double lap = length - static_cast<double>(loopStart_);
    position_ += frames / FramesPerMusicTime();
    if (position_ >= length)
        position_ = static_cast<double>(loopStart_) + std::fmod(position_ - length, lap);
    const auto& events = song_->Events();
    auto next = std::upper_bound(events.begin(), events.end(), position_ + TimeAllowance,
                                 [](double time, const MidiEvent& event) { return time < event.time; });
    nextEvent_ = static_cast<size_t>(next - events.begin());
    // The tempo in force there: the last change before it, on either pass.
    auto tempo = std::find_if(std::make_reverse_iterator(next), events.rend(),
                              [](const MidiEvent& event) { return event.kind == MidiEvent::Kind::Tempo; });
    tempo_ = tempo != events.rend() ? tempo->value : DefaultTempo;
}

void Sequencer::JumpToLoopStart()
{
    // The fraction of a sample that ran past the end carries over. At a very
    // fast tempo one sample may span the loop many times: whole laps within
    // one sample are dropped, or they would be replayed one by one.
    const double length = static_cast<double>(song_->Length());
    const double lap = length - static_cast<double>(loopStart_);
    double over = position_ - length;
    if (over >= lap)
        over = std::fmod(over, lap);
    position_ = static_cast<double>(loopStart_) + over;
    nextEvent_ = loopEvent_;
    tempo_ = loopTempo_;
    for (const ChannelMessage& message : loopSettings_)
        synth_.ChannelMessage(message.status, message.data1, message.data2);
}

void Sequencer::Render(float* stereo, int frames)
{
    // A block plays each event of a lap at most once: at a tempo so fast that
    // the block comes round to where it began, the rest of it keeps the
    // song's time without playing, so any tempo renders in real time.
    const size_t blockStart = nextEvent_;
    bool lapped = false;
    while (frames > 0) {
        if (!song_) {
            synth_.Render(stereo, frames);
            return;
        }
        DispatchDueEvents(lapped ? std::max(blockStart, loopEvent_) : song_->Events().size());
        const auto length = static_cast<double>(song_->Length());
        if (length <= 0.0) {
            // Nothing to repeat: the song's events have sounded and time stands still.
            synth_.Render(stereo, frames);
            return;
        }
        const bool atEnd = position_ + TimeAllowance >= length;
        if (lapped && (IsEventDue() || atEnd)) {
            SkipAhead(frames);
            synth_.Render(stereo, frames);
            return;
        }
        if (atEnd) {
            JumpToLoopStart();
            lapped = true;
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
