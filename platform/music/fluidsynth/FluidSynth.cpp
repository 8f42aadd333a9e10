/*
 * Adapts FluidSynth to the MidiSynth interface. CreateFluidSynth quiets the library's logging once
 * per process, then opens settings and a synthesiser at the given sample rate with gain, reverb
 * and chorus set, and loads the sound font; it returns null if any step fails. Channel messages
 * are dispatched on their status nibble to the library's calls, and Render writes interleaved
 * stereo straight into the caller's buffer.
 */
#include "platform/music/fluidsynth/FluidSynth.h"

#include <fluidsynth.h>

#include <mutex>

namespace vorn2::music {

namespace {

constexpr const char* SoundFontPath = "/usr/share/sounds/sf2/TimGM6mb.sf2";
// FluidSynth's own default of 0.2 leaves General MIDI songs far quieter than the effects.
constexpr double SynthGain = 0.6;

void QuietLibraryLog()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Warnings, info and debug messages get no log function, so the library drops them; errors
        // keep their handler.
        fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
        fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
        fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
    });
}

class FluidSynth final : public MidiSynth {
public:
    ~FluidSynth() override
    {
        // Open may fail partway, so each handle is freed only if it was made, and the synthesiser
        // goes before the settings it was made from.
        if (synth_)
            delete_fluid_synth(synth_);
        if (settings_)
            delete_fluid_settings(settings_);
    }

    bool Open(int sampleRate)
    {
        settings_ = new_fluid_settings();
        if (!settings_)
            return false;
        fluid_settings_setnum(settings_, "synth.sample-rate", sampleRate);
        fluid_settings_setnum(settings_, "synth.gain", SynthGain);
        fluid_settings_setint(settings_, "synth.reverb.active", 1);
        fluid_settings_setint(settings_, "synth.chorus.active", 1);
        synth_ = new_fluid_synth(settings_);
        // Opening succeeds only when the synthesiser exists and the font loads; the final 1 resets
        // every channel's preset to the new font.
        return synth_ && fluid_synth_sfload(synth_, SoundFontPath, 1) != FLUID_FAILED;
    }

    void ChannelMessage(uint8_t status, uint8_t data1, uint8_t data2) override
    {
        const int channel = status & 0x0F;
        switch (status & 0xF0) {
        case 0x80:
            fluid_synth_noteoff(synth_, channel, data1);
            break;
        case 0x90:
            // A note-on with velocity 0 is a note-off by MIDI convention.
            if (data2 == 0)
                fluid_synth_noteoff(synth_, channel, data1);
            else
                fluid_synth_noteon(synth_, channel, data1, data2);
            break;
        case 0xA0:
            fluid_synth_key_pressure(synth_, channel, data1, data2);
            break;
        case 0xB0:
            fluid_synth_cc(synth_, channel, data1, data2);
            break;
        case 0xC0:
            fluid_synth_program_change(synth_, channel, data1);
            break;
        case 0xD0:
            fluid_synth_channel_pressure(synth_, channel, data1);
            break;
        case 0xE0:
            // Pitch bend has 14 bits: the low 7 come from data1 and the high 7 from data2. For
            // example, data1 0 and data2 64 give 8192, the centre.
            fluid_synth_pitch_bend(synth_, channel, data1 | data2 << 7);
            break;
        default:
            break;
        }
    }

    void SystemExclusive(std::span<const uint8_t> data) override
    {
        if (data.empty())
            return;
        // No response buffer, no handled flag and no dry run are passed: the message is applied
        // and any reply is dropped.
        fluid_synth_sysex(synth_, reinterpret_cast<const char*>(data.data()), static_cast<int>(data.size()), nullptr,
                          nullptr, nullptr, 0);
    }

    void Reset() override
    {
        // Channel -1 means every channel.
        fluid_synth_all_sounds_off(synth_, -1); // no release phase
        fluid_synth_system_reset(synth_);
    }

    void Render(float* stereo, int frames) override
    {
        // Left samples start at index 0 and right samples at 1 of the same buffer, each with a
        // stride of 2, which produces interleaved frames.
        fluid_synth_write_float(synth_, frames, stereo, 0, 2, stereo, 1, 2);
    }

private:
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
};

} // namespace

std::unique_ptr<MidiSynth> CreateFluidSynth(int sampleRate)
{
    QuietLibraryLog();
    auto synth = std::make_unique<FluidSynth>();
    if (!synth->Open(sampleRate))
        return nullptr;
    return synth;
}

} // namespace vorn2::music
