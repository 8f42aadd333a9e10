/*
 * Tests the audio device layer through a loopback device that the test renders by hand with
 * RenderSamples, so the peaks of the mixed 16-bit stereo output can be checked. The checks cover
 * playback, volume, panning, rolloff, voice limits, buffer formats and streams. The fixture shares
 * one mono 0.2-second tone buffer; each test builds voices from it, mixes, and reads the larger
 * channel peak. The default, silent-fallback and shared devices are checked apart, because the
 * caller does not mix them.
 */
#include "platform/audio/Audio.h"
#include "platform/audio/openal/OpenAlDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <cstdlib>
#include <vector>
#include <string>

namespace vorn2::audio {
namespace {

constexpr int Rate = 44100;

std::vector<uint8_t> Tone16(int frames, double amplitude = 0.5)
{
    // Two bytes per frame, low byte first, then high.
    std::vector<uint8_t> bytes(frames * 2);
    for (int i = 0; i < frames; ++i) {
        auto value = static_cast<int16_t>(std::lround(std::sin(i * 2.0 * M_PI * 440.0 / Rate) * amplitude * 32767));
        bytes[i * 2] = static_cast<uint8_t>(value & 0xFF);
        bytes[i * 2 + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
    }
    return bytes;
}

// Largest absolute sample seen on each channel of an interleaved stereo render.
struct Peaks {
    int left = 0;
    int right = 0;
    int Max() const { return std::max(left, right); }
};

// The mixer ramps gains and fades out deleted voices over its first samples after
// a change; peaks are read once that has settled.
constexpr int SettleFrames = 2048;

// Renders SettleFrames and throws them away, then renders frames into the same buffer and scans
// only those. The buffer is sized for the larger of the two so both calls fit. Each call advances
// the device's time by SettleFrames + frames, which the tests count on when waiting for a voice to
// end.
Peaks Mix(Device& device, int frames)
{
    std::vector<int16_t> out(std::max(frames, SettleFrames) * 2);
    EXPECT_TRUE(device.RenderSamples(out.data(), SettleFrames));
    EXPECT_TRUE(device.RenderSamples(out.data(), frames));
    Peaks peaks;
    for (int i = 0; i < frames; ++i) {
        peaks.left = std::max(peaks.left, std::abs(static_cast<int>(out[i * 2])));
        peaks.right = std::max(peaks.right, std::abs(static_cast<int>(out[i * 2 + 1])));
    }
    return peaks;
}

// Dither leaves one or two steps of noise on a silent loopback output.
constexpr int SilenceLimit = 4;

class LoopbackAudio : public ::testing::Test {
protected:
    void SetUp() override
    {
        device = OpenLoopbackDevice({Rate});
        ASSERT_TRUE(device);
        buffer = device->CreateBuffer({1, Rate, 16}, Tone16(Rate / 5));
        ASSERT_TRUE(buffer);
    }

    // Creates a voice on the shared buffer, sets its volume in hundredths of a decibel and its
    // position, and starts it. Failures are reported, but the voice is still returned, possibly
    // null.
    std::unique_ptr<Voice> PlayAt(float x, float y, float z, int volume = 0)
    {
        auto voice = device->CreateVoice(buffer);
        EXPECT_TRUE(voice);
        if (!voice)
            return voice;
        EXPECT_TRUE(voice->SetVolume(volume));
        EXPECT_TRUE(voice->SetPosition(x, y, z));
        EXPECT_TRUE(voice->Play());
        return voice;
    }

    std::shared_ptr<Device> device;
    std::shared_ptr<SampleBuffer> buffer;
};

TEST(AudioGain, HundredthsOfADecibelMapToLinearGain)
{
    // Gain is 10^(volume/2000). For example, -2000 is -20 dB, a gain of 0.1, and -600 gives
    // 10^-0.3 ≈ 0.501187. Positive volumes clamp to 1, -9999 still gives about 1.0012e-5, and
    // -10000 or below is exactly 0.
    struct Case {
        int volume;
        float gain;
    } cases[] = {{0, 1.0f}, {500, 1.0f}, {-2000, 0.1f}, {-600, 0.501187f}, {-9999, 1.0012e-5f}, {-10000, 0.0f},
                 {-20000, 0.0f}};
    // The tolerance is a thousandth of the expected gain plus 1e-9, so the zero cases need an
    // exact match.
    for (const auto& c : cases)
        EXPECT_NEAR(GainFromHundredthsDb(c.volume), c.gain, c.gain * 1e-3f + 1e-9f) << c.volume;
}

TEST_F(LoopbackAudio, PlayedVoiceSoundsUntilItsEndThenStops)
{
    // Before any voice plays, the output is only dither.
    EXPECT_LE(Mix(*device, 1024).Max(), SilenceLimit);
    auto voice = PlayAt(0, 0, 0);
    EXPECT_EQ(voice->Status(), VoiceStatus::Playing);
    EXPECT_GT(Mix(*device, 2048).Max(), 5000);
    // Since Play, 2048+2048 frames passed in the previous Mix and 2048+4410 pass here, 10554 in
    // all. That is more than the tone's 8820 frames, so the voice has run out.
    Mix(*device, Rate / 10);
    EXPECT_EQ(voice->Status(), VoiceStatus::Stopped);
    EXPECT_LE(Mix(*device, 1024).Max(), SilenceLimit);

    // A stopped voice plays again from its beginning.
    EXPECT_TRUE(voice->Play());
    EXPECT_GT(Mix(*device, 2048).Max(), 5000);
}

TEST_F(LoopbackAudio, VolumeScalesAndSilenceIsSilent)
{
    auto full = PlayAt(0, 0, 0, 0);
    int fullPeak = Mix(*device, 2048).Max();
    // Each voice is dropped before the next starts, so no peak includes another voice.
    full.reset();
    auto quieter = PlayAt(0, 0, 0, -2000);
    int quieterPeak = Mix(*device, 2048).Max();
    quieter.reset();
    auto silent = PlayAt(0, 0, 0, SilentVolume);
    // A volume of -2000 is a gain of 0.1, so the quieter peak should be a tenth of the full one,
    // with a fiftieth of slack.
    EXPECT_NEAR(quieterPeak, fullPeak / 10, fullPeak / 50);
    EXPECT_LE(Mix(*device, 2048).Max(), SilenceLimit);
}

TEST_F(LoopbackAudio, ListenerPositionAndAxesPanTheVoice)
{
    // x grows to the listener's right.
    auto right = PlayAt(5, 0, 0);
    Peaks peaks = Mix(*device, 2048);
    // One side must be more than four times louder for the voice to count as panned.
    EXPECT_GT(peaks.right, peaks.left * 4);
    right.reset();

    // Moving the listener to the right of the voice puts it on the left.
    ASSERT_TRUE(device->SetListenerPosition(10, 0, 0));
    auto left = PlayAt(5, 0, 0);
    peaks = Mix(*device, 2048);
    EXPECT_GT(peaks.left, peaks.right * 4);
}

TEST_F(LoopbackAudio, RolloffAppliesToPlayingAndLaterVoices)
{
    auto near = PlayAt(0, 0, 1);
    int nearPeak = Mix(*device, 2048).Max();
    near.reset();

    // The voice is nine units farther away than the one measured at distance 1.
    auto far = PlayAt(0, 0, 10);
    // The expected peaks match a gain of 1/(1 + rolloff·(10 − 1)) relative to distance 1. That is
    // 1/10 for the default factor and 1/19 for factor 2.
    EXPECT_NEAR(Mix(*device, 2048).Max(), nearPeak / 10, nearPeak / 40); // default factor 1
    // The new factor reaches a voice that is already playing; with rolloff 0, distance no longer
    // lowers the gain.
    ASSERT_TRUE(device->SetRolloff(0));
    EXPECT_NEAR(Mix(*device, 2048).Max(), nearPeak, nearPeak / 20);
    far.reset();

    ASSERT_TRUE(device->SetRolloff(2));
    auto later = PlayAt(0, 0, 10);
    // A factor set before the voice was created applies to it as well: 1/(1 + 2·9) = 1/19.
    EXPECT_NEAR(Mix(*device, 2048).Max(), nearPeak / 19, nearPeak / 60);

    // Negative factors and 10.5 are refused, while 0 and 2 were accepted above.
    EXPECT_FALSE(device->SetRolloff(-1));
    EXPECT_FALSE(device->SetRolloff(10.5f));
}

TEST_F(LoopbackAudio, RunningOutOfVoicesIsAnErrorAndFreedVoicesReturn)
{
    // The library's limit is a few hundred sources.
    std::vector<std::unique_ptr<Voice>> voices;
    // All voices are held so none is freed. The loop stops at the first refused creation or at
    // 5000, which the asserts then treat as never reaching a limit.
    while (voices.size() < 5000) {
        auto voice = device->CreateVoice(buffer);
        if (!voice)
            break;
        voices.push_back(std::move(voice));
    }
    ASSERT_GT(voices.size(), 16u);
    ASSERT_LT(voices.size(), 5000u);
    EXPECT_FALSE(device->CreateVoice(buffer));
    // Freeing one voice makes room for one more.
    voices.pop_back();
    EXPECT_TRUE(device->CreateVoice(buffer));
}

TEST_F(LoopbackAudio, BufferFormatsAreCheckedAndSharedByVoices)
{
    // The same 64 bytes of 0x80 serve every case, so only the format and the length passed decide
    // acceptance.
    std::vector<uint8_t> bytes(64, 0x80);
    // A 16-bit mono buffer of 63 bytes is accepted although it ends mid-sample, while 1 byte,
    // short of one frame, and 0 bytes are refused. Stereo, 24-bit and a rate of 0 are refused
    // whatever the size.
    struct Case {
        PcmFormat format;
        size_t size;
        bool accepted;
    } cases[] = {
        {{1, Rate, 8}, 64, true},   {{1, 22050, 16}, 64, true}, {{1, Rate, 16}, 63, true},
        {{2, Rate, 16}, 64, false}, {{1, Rate, 24}, 63, false}, {{1, 0, 16}, 64, false},
        {{1, Rate, 16}, 1, false},  {{1, Rate, 16}, 0, false},
    };
    for (const auto& c : cases) {
        auto made = device->CreateBuffer(c.format, std::span(bytes.data(), c.size));
        EXPECT_EQ(static_cast<bool>(made), c.accepted) << c.format.channels << "/" << c.format.bitsPerSample << "/" << c.size;
    }

    // Voices keep their buffer alive after the owner lets go of it.
    auto first = PlayAt(0, 0, 0);
    auto second = PlayAt(0, 0, 0);
    // This drops the fixture's own reference, yet the two playing voices must still produce the
    // tone.
    buffer.reset();
    EXPECT_GT(Mix(*device, 2048).Max(), 5000);
}

// Writes the same value to every interleaved stereo float and counts the frames asked of it, so a
// test can see how much the device pulled.
class ConstantSource : public StreamSource {
public:
    explicit ConstantSource(float value) : value_(value) {}
    void Render(float* stereo, int frames) override
    {
        std::fill(stereo, stereo + frames * 2, value_);
        rendered += frames;
    }
    long rendered = 0;

private:
    float value_;
};

TEST_F(LoopbackAudio, StreamIsFedWhileMixingAndFollowsItsVolume)
{
    ConstantSource source(0.5f);
    auto stream = device->CreateStream(source);
    ASSERT_TRUE(stream);
    // Far more than the stream queues at once: it is refilled while mixing.
    std::vector<int16_t> out(Rate * 2);
    ASSERT_TRUE(device->RenderSamples(out.data(), Rate));
    EXPECT_GE(source.rendered, Rate);
    // A float of 0.5 comes out near 16383 in 16 bits. out[Rate] is the left sample half a second
    // in, and out[Rate*2-1] is the last right sample.
    EXPECT_NEAR(out[Rate], 16383, 200);
    EXPECT_NEAR(out[Rate * 2 - 1], 16383, 200);

    ASSERT_TRUE(stream->SetVolume(-2000));
    ASSERT_TRUE(device->RenderSamples(out.data(), 4096));
    // -2000 scales 16383 to about 1638. Index 4095·2 is the left sample of the last frame, read
    // after the gain ramp has settled.
    EXPECT_NEAR(out[4095 * 2], 1638, 40);
    ASSERT_TRUE(stream->SetVolume(SilentVolume));
    EXPECT_LE(Mix(*device, 4096).Max(), SilenceLimit);
}

// OpenDefaultDevice returns a device even without hardware. It cannot be rendered by hand, yet
// buffers, voices and Play still work.
TEST(DefaultAudio, OpensSomethingEvenWithoutASoundCard)
{
    auto device = OpenDefaultDevice();
    ASSERT_TRUE(device);
    int16_t out[4];
    EXPECT_FALSE(device->RenderSamples(out, 2));
    auto buffer = device->CreateBuffer({1, Rate, 16}, Tone16(256));
    ASSERT_TRUE(buffer);
    auto voice = device->CreateVoice(buffer);
    ASSERT_TRUE(voice);
    EXPECT_TRUE(voice->Play());
}

TEST(DefaultAudio, NoSoundCardIsOneLineOfOurOwn)
{
    // OpenAL reads its settings at its first use; a test runs in a process of
    // its own, so the real output is probed here, not the null one.
    const char* drivers = std::getenv("ALSOFT_DRIVERS");
    // The value is copied before setenv, because setenv may reuse the storage that drivers points
    // to.
    std::string savedDrivers = drivers ? drivers : "";
    // Forces the ALSA backend, so the probe meets the real output rather than a null backend.
    setenv("ALSOFT_DRIVERS", "alsa", 1);
    QuietenLibraryLogs();
    testing::internal::CaptureStderr();
    auto device = OpenDefaultDevice();
    std::string said = testing::internal::GetCapturedStderr();
    // The variable is restored, or removed if it was unset, before any assertion can return early.
    if (drivers)
        setenv("ALSOFT_DRIVERS", savedDrivers.c_str(), 1);
    else
        unsetenv("ALSOFT_DRIVERS");
    // Without a card, stderr may hold only the single line shown below, and nothing from the
    // library.
    ASSERT_TRUE(device);
    // With a sound card nothing is said.
    EXPECT_TRUE(said.empty() || said == "vorn2: sound is off: no audio device\n") << said;
}

TEST(DefaultAudio, SilentFallbackMixesInRealTimeSoVoicesEnd)
{
    // What the game gets when no output opens: nobody hears it, yet time passes.
    auto device = OpenOpenAlLoopbackDevice({Rate}, false);
    ASSERT_TRUE(device);
    int16_t out[4];
    EXPECT_FALSE(device->RenderSamples(out, 2));
    // Rate/100 = 441 frames, 10 ms of tone. The loop below waits up to 5 seconds for it to stop,
    // polling every 2 ms.
    auto buffer = device->CreateBuffer({1, Rate, 16}, Tone16(Rate / 100));
    ASSERT_TRUE(buffer);
    auto voice = device->CreateVoice(buffer);
    ASSERT_TRUE(voice);
    ASSERT_TRUE(voice->Play());
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (voice->Status() == VoiceStatus::Playing && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(voice->Status(), VoiceStatus::Stopped);
}

TEST(SharedAudio, SharedDeviceIsHandedOutWhileItLives)
{
    // After ShareDevice, AcquireDevice returns that very device. Once the test's owner is
    // released, AcquireDevice still yields a device, and while opened holds it, the next call
    // returns that same one.
    auto loopback = OpenLoopbackDevice();
    ShareDevice(loopback);
    EXPECT_EQ(AcquireDevice(), loopback);
    loopback.reset();
    auto opened = AcquireDevice();
    ASSERT_TRUE(opened);
    EXPECT_EQ(AcquireDevice(), opened);
}

} // namespace
} // namespace vorn2::audio
