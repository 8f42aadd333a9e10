#include "platform/music/Music.h"
#include "tests/support/MidiBytes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorn2::music {
namespace {

using tests::MidiBytes;

constexpr int Rate = 44100;
constexpr int SilenceLimit = 4;

// 96 ticks a quarter at 120 beats a minute: key 60 for an eighth at 0 s, key 72
// for an eighth at 2 s, the end at 3 s.
std::shared_ptr<const MidiSong> IntroAndLoopNote()
{
    return MidiSong::Parse(MidiBytes(0, 96)
                               .Track({{0, {0xC0, 0}},
                                       {0, {0x90, 60, 127}},
                                       {48, {0x80, 60, 0}},
                                       {336, {0x90, 72, 127}},
                                       {48, {0x80, 72, 0}},
                                       {144, MidiBytes::EndOfTrack()}})
                               .Bytes());
}

class PerformanceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        device = audio::OpenLoopbackDevice({Rate});
        ASSERT_TRUE(device);
        performance = Performance::Create(device);
        ASSERT_TRUE(performance);
    }

    static void TearDownTestSuite()
    {
        performance.reset();
        device.reset();
    }

    void SetUp() override
    {
        ASSERT_TRUE(performance);
        performance->SetVolume(0);
        performance->Stop();
        Render(Rate / 2); // whatever was queued before has played out
    }

    static std::vector<int16_t> Render(int frames)
    {
        std::vector<int16_t> out(frames * 2);
        EXPECT_TRUE(device->RenderSamples(out.data(), frames));
        return out;
    }

    static int Peak(const std::vector<int16_t>& samples, size_t first = 0, size_t count = SIZE_MAX)
    {
        int peak = 0;
        for (size_t i = first * 2; i < samples.size() && i < (first + count) * 2 + 1 && i < samples.size(); ++i)
            peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
        return peak;
    }

    static double Rms(const std::vector<int16_t>& samples, size_t first, size_t count)
    {
        double sum = 0;
        for (size_t i = first * 2; i < (first + count) * 2; ++i)
            sum += double(samples[i]) * samples[i];
        return std::sqrt(sum / (count * 2));
    }

    static size_t Onset(const std::vector<int16_t>& samples)
    {
        for (size_t i = 0; i < samples.size(); ++i) {
            if (std::abs(samples[i]) > 200)
                return i / 2;
        }
        return samples.size() / 2;
    }

    static inline std::shared_ptr<audio::Device> device;
    static inline std::unique_ptr<Performance> performance;
};

TEST_F(PerformanceTest, PlayedSongSoundsAndStopSilencesIt)
{
    EXPECT_LE(Peak(Render(Rate / 4)), SilenceLimit);
    performance->Play(IntroAndLoopNote(), 0);
    EXPECT_TRUE(performance->IsPlaying());
    EXPECT_GT(Peak(Render(Rate / 2)), 1000);

    performance->Stop();
    EXPECT_FALSE(performance->IsPlaying());
    Render(Rate / 2); // samples queued before the stop, then the reverb dies away
    EXPECT_LE(Peak(Render(Rate / 4)), SilenceLimit);
}

TEST_F(PerformanceTest, VolumeFollowsAtOnce)
{
    // Each window holds the whole first note, however many samples were queued.
    performance->Play(IntroAndLoopNote(), 0);
    double full = Rms(Render(Rate), 0, Rate);
    EXPECT_GT(full, 300);

    performance->Play(IntroAndLoopNote(), 0);
    performance->SetVolume(-2000);
    double tenth = Rms(Render(Rate), 0, Rate);
    EXPECT_NEAR(tenth, full / 10, full / 40);

    performance->Play(IntroAndLoopNote(), 0);
    performance->SetVolume(-9600);
    EXPECT_LE(Peak(Render(Rate)), SilenceLimit);
}

TEST_F(PerformanceTest, RenderedPastItsEndTheSongRepeatsFromTheLoopPoint)
{
    // Loop start at 1.5 s (three quarters): after the end (3 s) comes half a second
    // of silence and then key 72 again at 3.5 s; without a loop start key 60 comes back at 3 s.
    performance->Play(IntroAndLoopNote(), 3 * MusicTimePerQuarter);
    auto looped = Render(Rate * 4);
    size_t start = Onset(looped);
    ASSERT_LT(start, size_t{Rate / 4});
    double loopNote = Rms(looped, start + Rate * 7 / 2, Rate / 4);
    double gap = Rms(looped, start + Rate * 3 + Rate / 20, Rate / 4);
    EXPECT_GT(loopNote, 300);
    EXPECT_LT(gap * 8, loopNote);

    performance->Play(IntroAndLoopNote(), 0);
    auto whole = Render(Rate * 4);
    start = Onset(whole);
    ASSERT_LT(start, size_t{Rate / 4});
    EXPECT_GT(Rms(whole, start + Rate * 3 + Rate / 20, Rate / 4), gap * 8);
}

} // namespace
} // namespace vorn2::music
