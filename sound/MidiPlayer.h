#pragma once

#include "base/Result.h"
#include "platform/music/Music.h"

#include <map>
#include <memory>
#include <string>

namespace vorn2 {

// One looping Standard MIDI piece at a time. The volume heard is the track
// volume plus an offset (the configured music volume, or silence while the
// window is inactive), clamped to [-9600, 0] hundredths of a decibel.
class MidiPlayer {
public:
    static constexpr int MinVolume = -9600;

    MidiPlayer() = default;
    MidiPlayer(const MidiPlayer&) = delete;
    MidiPlayer& operator=(const MidiPlayer&) = delete;
    virtual ~MidiPlayer();

    // The synthesiser on the shared audio device; what was there before goes.
    HRESULT Init();

    // The parsed file (data path), from the cache when loaded before. E_PENDING
    // before Init, E_FAIL for a file that is missing or not a Standard MIDI file.
    HRESULT LoadSegment(std::shared_ptr<const music::MidiSong>& segment, const std::string& file);
    // Stops the piece playing and starts the file from its beginning, repeating
    // for ever from its end back to loopStart (music time, 768 a quarter note;
    // the whole piece when loopStart is not inside it). A file that fails to
    // load leaves the current piece playing.
    HRESULT Play(const std::string& file, int loopStart);
    HRESULT Stop();
    HRESULT SetVolume(int volume, int duration = 0);
    int SetVolumeOffset(int offset);
    HRESULT Preload(const std::string& file);
    HRESULT ClearCache();

    bool IsPlaying() const { return segment_ != nullptr; }
    // The volume now applied to the output.
    int PathVolume() const { return pathVolume_; }

private:
    std::unique_ptr<music::Performance> performance_;
    bool loaderReady_ = false;
    std::map<std::string, std::shared_ptr<const music::MidiSong>> loaded_;
    int volumeOffset_ = 0;
    int trackVolume_ = 0;
    int pathVolume_ = 0;
    std::shared_ptr<const music::MidiSong> segment_;
};

} // namespace vorn2
