/*
 * Wraps a music performance that plays one cached MIDI song at a time. Init creates the
 * performance and enables loading. LoadSegment caches parsed songs by the file string given, and
 * Play loads through it and then replaces the current song. SetVolume and SetVolumeOffset keep the
 * track volume and the offset, and their clamped sum is what reaches the output.
 */
#include "sound/MidiPlayer.h"

#include "platform/DataPath.h"

#include <algorithm>
#include <climits>

namespace vorn2 {

namespace {

// Summed in 64 bits so no pair of int inputs can overflow. Example: -2000 and -8000 give -10000,
// which SetVolume's bounds clamp to -9600.
int AddClamped(int64_t a, int64_t b, int64_t low, int64_t high)
{
    return static_cast<int>(std::clamp(a + b, low, high));
}

} // namespace

MidiPlayer::~MidiPlayer()
{
    Stop();
}

HRESULT MidiPlayer::Init()
{
    // The old performance and the cached songs are released before the new performance is created.
    performance_.reset();
    segment_.reset();
    loaded_.clear();
    loaderReady_ = true;
    pathVolume_ = 0; // a new output starts at full volume
    performance_ = music::Performance::Create(audio::AcquireDevice());
    return performance_ ? S_OK : E_FAIL;
}

HRESULT MidiPlayer::LoadSegment(std::shared_ptr<const music::MidiSong>& segment, const std::string& file)
{
    if (!loaderReady_)
        return E_PENDING;
    auto cached = loaded_.find(file);
    if (cached != loaded_.end()) {
        segment = cached->second;
        return S_OK;
    }
    std::filesystem::path resolved;
    if (!ResolveDataPath(file, resolved))
        return E_FAIL;
    auto song = music::MidiSong::Load(resolved);
    if (!song)
        return E_FAIL;
    loaded_.emplace(file, song);
    segment = std::move(song);
    return S_OK;
}

HRESULT MidiPlayer::Play(const std::string& file, int loopStart)
{
    if (!performance_ || !loaderReady_)
        return E_PENDING;
    std::shared_ptr<const music::MidiSong> song;
    HRESULT result = LoadSegment(song, file);
    if (FAILED(result))
        return result;
    // Example: a loopStart of 768 in a song of length 3072 loops from 768; 0, a negative value or
    // 3072 itself loops from 0.
    const int64_t start = loopStart > 0 && loopStart < song->Length() ? loopStart : 0;
    Stop();
    performance_->Play(song, start);
    segment_ = std::move(song);
    return S_OK;
}

HRESULT MidiPlayer::Stop()
{
    if (!performance_)
        return E_PENDING;
    performance_->Stop();
    segment_.reset();
    return S_OK;
}

HRESULT MidiPlayer::SetVolume(int volume, int /*duration*/)
{
    if (!performance_)
        return E_PENDING;
    trackVolume_ = volume;
    // Added in 64 bits: the offset arrives from outside the program.
    pathVolume_ = AddClamped(volume, volumeOffset_, MinVolume, 0);
    return performance_->SetVolume(pathVolume_) ? S_OK : E_FAIL;
}

int MidiPlayer::SetVolumeOffset(int offset)
{
    volumeOffset_ = offset;
    SetVolume(trackVolume_);
    // The return is clamped only to the int range, not to [-9600, 0] as the applied volume is.
    return AddClamped(trackVolume_, offset, INT_MIN, INT_MAX);
}

HRESULT MidiPlayer::Preload(const std::string& file)
{
    std::shared_ptr<const music::MidiSong> song;
    return LoadSegment(song, file);
}

HRESULT MidiPlayer::ClearCache()
{
    if (!loaderReady_)
        return E_PENDING;
    // The song now playing stays alive through segment_.
    loaded_.clear();
    return S_OK;
}

} // namespace vorn2
