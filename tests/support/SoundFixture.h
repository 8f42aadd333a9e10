#pragma once

#include "platform/Clock.h"
#include "platform/DataPath.h"
#include "platform/audio/Audio.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaveBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace vorn2::tests {

// A game folder in a temporary folder, a loopback device shared as the one
// audio device, and a millisecond timer moved by hand.
class SoundFixture : public ::testing::Test {
protected:
    static constexpr int Rate = 44100;
    // Dither leaves a step or two of noise on a silent output.
    static constexpr int SilenceLimit = 4;

    void SetUp() override
    {
        SetGameFolder(folder.Path());
        device = audio::OpenLoopbackDevice({Rate});
        ASSERT_TRUE(device);
        audio::ShareDevice(device);
        now = 0xFFFFF000u; // close to the wrap of the 32-bit timer
        SetTimerSource([] { return now; });
    }

    void TearDown() override
    {
        SetTimerSource(nullptr);
        audio::ShareDevice(nullptr);
    }

    // A mono 16-bit tone of the given length.
    static std::string ToneWave(int frames) { return ToneWave(frames, {1.0}, 16); }

    // The same tone in every channel, scaled by the channel's gain; 8 or 16 bits.
    static std::string ToneWave(int frames, const std::vector<double>& channelGains, uint16_t bits)
    {
        std::vector<uint8_t> samples;
        for (int i = 0; i < frames; ++i) {
            const double tone = std::sin(i * 2.0 * M_PI * 440.0 / Rate) * 16000;
            for (double gain : channelGains) {
                auto value = static_cast<int16_t>(std::lround(tone * gain));
                if (bits == 8)
                    samples.push_back(static_cast<uint8_t>(128 + value / 256));
                else
                    WaveBytes::Append16(samples, static_cast<uint16_t>(value));
            }
        }
        const auto channels = static_cast<uint16_t>(channelGains.size());
        return WaveBytes().Format(1, channels, Rate, bits).Chunk("data", samples).Bytes();
    }

    std::vector<int16_t> Render(int frames)
    {
        std::vector<int16_t> out(frames * 2);
        EXPECT_TRUE(device->RenderSamples(out.data(), frames));
        return out;
    }

    struct Peaks {
        int left = 0;
        int right = 0;
        int Max() const { return std::max(left, right); }
    };

    // The mixer ramps gains over its first samples after a change; peaks are read after that.
    Peaks PeaksAfterSettling(int frames = 2048)
    {
        Render(2048);
        auto out = Render(frames);
        Peaks peaks;
        for (int i = 0; i < frames; ++i) {
            peaks.left = std::max(peaks.left, std::abs(static_cast<int>(out[i * 2])));
            peaks.right = std::max(peaks.right, std::abs(static_cast<int>(out[i * 2 + 1])));
        }
        return peaks;
    }

    static inline uint32_t now = 0;
    TempFolder folder;
    std::shared_ptr<audio::Device> device;
};

} // namespace vorn2::tests
