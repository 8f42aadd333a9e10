/*
 * Exercises the positioned sound-effect player end to end. Each test writes a WaveDefine.xml
 * through Define, calls Init to read it, then plays names or ids at positions and checks the
 * returned codes and the rendered peaks. The fixture's now clock is advanced by hand between
 * plays, so that per-name repeat intervals are crossed or not on purpose. Render moves the mix
 * forward so that earlier voices end before the next measurement. Peaks from PeaksAfterSettling
 * are compared either with a reference peak of the same tone or with SilenceLimit.
 */
#include "sound/SoundEffects.h"

#include "tests/support/SoundFixture.h"

#include <climits>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

namespace vorn2 {
namespace {

// A fifth of a second at 44100 frames per second, which is 8820 frames. This is the length of each
// written tone, so rendering this many frames lets a voice finish.
constexpr int ToneFrames = 44100 / 5;

class SoundEffectsTest : public tests::SoundFixture {
protected:
    void SetUp() override
    {
        SoundFixture::SetUp();
        for (const char* name : {"Sound/tone.wav", "Sound/other.wav"})
            folder.Write(name, ToneWave(ToneFrames));
        // A RIFF header with no format or data chunk: a file that exists but cannot be decoded.
        folder.Write("Sound/broken.wav", "RIFF\x04\0\0\0WAVE");
    }

    // Init reads this file, so Define must run before Init. Rolloff becomes the root's rolloff
    // attribute, and files is inserted unchanged as the File elements.
    void Define(const std::string& rolloff, const std::string& files)
    {
        folder.Write("System/WaveDefine.xml", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<WaveDefine rolloff=\"" +
                                                  rolloff + "\">" + files + "</WaveDefine>");
    }

    Vec3 At(float x, float y, float z) { return Vec3{x, y, z}; }

    SoundEffects effects;
};

TEST_F(SoundEffectsTest, RepeatWithinTheIntervalIsRefused)
{
    Define("1", R"(<File name="plain" path="Sound/tone.wav"/>
                  <File name="zero" path="Sound/tone.wav" interval="0"/>
                  <File name="short" path="Sound/tone.wav" interval="50"/>)");
    ASSERT_EQ(effects.Init(), S_OK);
    // Each name is played, now is advanced by wait, and the name is played again. The second play
    // is refused with S_FALSE inside the interval and accepted once the interval has passed. With
    // no interval attribute, and with interval 0, the cutoff is 200: 199 is refused and 200
    // accepted. The interval of 50 splits at 49 and 50.
    struct Case {
        const char* name;
        uint32_t wait;
        HRESULT second;
    } cases[] = {
        {"plain", 199, S_FALSE}, {"plain", 200, S_OK}, {"zero", 199, S_FALSE},
        {"zero", 200, S_OK},     {"short", 49, S_FALSE}, {"short", 50, S_OK},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(effects.Play(c.name, effects.ListenerPosition()), S_OK) << c.name;
        now += c.wait; // crosses the wrap of the timer on the way
        EXPECT_EQ(effects.Play(c.name, effects.ListenerPosition()), c.second) << c.name << " after " << c.wait;
        // A large step keeps the last play of one case from refusing the first play of the next.
        now += 1000;
    }
}

TEST_F(SoundEffectsTest, VolumesAddToTheMasterAndClamp)
{
    Define("1", R"(<File name="full" path="Sound/tone.wav"/>
                  <File name="loud" path="Sound/tone.wav" vol="500"/>
                  <File name="tenth" path="Sound/tone.wav" vol="-2000"/>
                  <File name="quiet" path="Sound/tone.wav" vol="-3000"/>)");
    ASSERT_EQ(effects.Init(), S_OK);
    ASSERT_EQ(effects.Play("full", At(0, 0, 0)), S_OK);
    const int fullPeak = PeaksAfterSettling().Max();
    ASSERT_GT(fullPeak, 5000);

    // Vol values are hundredths of a decibel added to the master, so -2000 (-20 dB) is a tenth of
    // the amplitude. The sum is clamped, not each part. Loud's +500 clamps to full at master 0,
    // but at -2500 it sums to -2000, a tenth. -3000 plus -8000 is silent. Sums past the int range
    // still land on silence and full.
    struct Case {
        const char* name;
        int master;
        double gain;
    } cases[] = {
        {"loud", 0, 1.0},         {"tenth", 0, 0.1},         {"full", -2000, 0.1},
        {"quiet", -8000, 0.0},    {"loud", -2500, 0.1},      {"quiet", INT_MIN + 1000, 0.0},
        {"loud", INT_MAX - 100, 1.0},
    };
    for (const auto& c : cases) {
        now += 10000;
        Render(ToneFrames); // the previous voice ends
        effects.SetVolume(c.master);
        ASSERT_EQ(effects.Play(c.name, At(0, 0, 0)), S_OK) << c.name;
        int peak = PeaksAfterSettling().Max();
        // A zero gain is checked against SilenceLimit. Other gains must fall within 5% of the
        // expected peak plus SilenceLimit.
        if (c.gain == 0.0)
            EXPECT_LE(peak, SilenceLimit) << c.name << " " << c.master;
        else
            EXPECT_NEAR(peak, fullPeak * c.gain, fullPeak * c.gain / 20 + SilenceLimit) << c.name << " " << c.master;
    }
}

TEST_F(SoundEffectsTest, OverlappingPlaysAddVoicesAndStoppedVoicesAreReused)
{
    // Interval 10, together with play advancing now by 10, lets every play through the repeat
    // check.
    Define("1", R"(<File name="tone" path="Sound/tone.wav" interval="10"/>)");
    ASSERT_EQ(effects.Init(), S_OK);
    const int32_t id = effects.FindId("tone");
    auto play = [&] {
        now += 10;
        return effects.Play("tone", effects.ListenerPosition());
    };

    ASSERT_EQ(play(), S_OK);
    Render(ToneFrames / 2);
    ASSERT_EQ(play(), S_OK);
    EXPECT_EQ(effects.Entry(id)->VoiceCount(), 2u);
    Render(ToneFrames / 2 + 1000); // the first voice has ended, the second plays on
    // Half the tone plus 1000 frames has ended the first voice. This play reuses it, so the count
    // stays at 2, and the next play, made while both voices sound, adds a third.
    ASSERT_EQ(play(), S_OK);
    EXPECT_EQ(effects.Entry(id)->VoiceCount(), 2u);
    ASSERT_EQ(play(), S_OK);
    EXPECT_EQ(effects.Entry(id)->VoiceCount(), 3u);
    EXPECT_GT(PeaksAfterSettling().Max(), 5000);
}

TEST_F(SoundEffectsTest, RunningOutOfVoicesIsAnErrorNotACrash)
{
    Define("1", "");
    ASSERT_EQ(effects.Init(), S_OK);
    // Registered directly under id 1, with no entry in the definition file.
    effects.Register(1, "Sound/tone.wav", 0, 0);
    HRESULT last = S_OK;
    int played = 0;
    // Plays without rendering until one fails; the cap of 5000 bounds the loop if no failure
    // comes.
    while (played < 5000 && (last = effects.PlayId(1, effects.ListenerPosition())) == S_OK)
        ++played;
    EXPECT_EQ(last, E_OUTOFMEMORY);
    EXPECT_GT(played, 16);
    // Once every voice has ended, the next play reuses a stopped voice instead of adding one. The
    // count therefore equals the number played before.
    Render(ToneFrames + 4096);
    EXPECT_EQ(effects.PlayId(1, effects.ListenerPosition()), S_OK);
    EXPECT_EQ(effects.Entry(1)->VoiceCount(), static_cast<size_t>(played));
}

TEST_F(SoundEffectsTest, NamesWithoutAPlayableFileNeverSound)
{
    Define("1", R"(<File name="missing" path="Sound/none.wav"/>
                  <File name="broken" path="Sound/broken.wav"/>
                  <File name="twice" path="Sound/none.wav"/>
                  <File name="twice" path="Sound/tone.wav"/>)");
    ASSERT_EQ(effects.Init(), S_OK);
    EXPECT_EQ(effects.FindId("unheard"), -1);
    EXPECT_EQ(effects.FindId("unheard"), -1); // looking adds nothing
    // Each failing name is tried twice, to show that a retry gives the same E_PENDING. The empty
    // name fails the same way.
    for (const char* name : {"missing", "broken", "unheard", ""}) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            now += 1000;
            EXPECT_EQ(effects.Play(name, effects.ListenerPosition()), E_PENDING) << name;
        }
    }
    // Play, unlike FindId, gives an unknown name an id, numbered after the defined names.
    EXPECT_GT(effects.FindId("unheard"), effects.FindId("twice")); // an id of its own, after the defined ones
    EXPECT_LE(PeaksAfterSettling().Max(), SilenceLimit);
    // The name has two File entries; the later one, whose path is playable, is the one used.
    EXPECT_EQ(effects.Play("twice", effects.ListenerPosition()), S_OK); // the later definition holds

    // Preload is true for a name in the definitions even when its file is missing. It is false for
    // names absent from them, including one that Play has given an id.
    EXPECT_FALSE(effects.Preload("unheard"));
    EXPECT_FALSE(effects.Preload("never"));
    EXPECT_TRUE(effects.Preload("missing"));
}

// Positioned voices are mono: other files are mixed down when they load.
TEST_F(SoundEffectsTest, EffectsOfSeveralChannelsPlayMixedDownToMono)
{
    // Each case writes a tone with one gain per channel, and the expected peak is the mean of
    // those gains times the mono peak. Left only gives 0.5, channels in opposite phase cancel to
    // 0, and two silent channels of four give 0.5. 8-bit samples match 16-bit ones.
    struct Case {
        const char* name;
        std::vector<double> channelGains;
        uint16_t bits;
        double gain;
    } cases[] = {
        {"stereo", {1.0, 1.0}, 16, 1.0},
        {"stereo, left only", {1.0, 0.0}, 16, 0.5},
        {"stereo, channels in opposite phase", {1.0, -1.0}, 16, 0.0},
        {"stereo 8-bit", {1.0, 1.0}, 8, 1.0},
        {"four channels, two silent", {1.0, 0.0, 1.0, 0.0}, 16, 0.5},
    };
    std::string files = R"(<File name="mono" path="Sound/tone.wav"/>)";
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string path = "Sound/multi" + std::to_string(i) + ".wav";
        folder.Write(path, ToneWave(ToneFrames, cases[i].channelGains, cases[i].bits));
        files += "<File name=\"" + std::string(cases[i].name) + "\" path=\"" + path + "\"/>";
    }
    Define("1", files);
    ASSERT_EQ(effects.Init(), S_OK);
    ASSERT_EQ(effects.Play("mono", At(0, 0, 0)), S_OK);
    const int monoPeak = PeaksAfterSettling().Max();
    ASSERT_GT(monoPeak, 5000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Advancing now and rendering a whole tone clear both the repeat interval and the previous
        // voice before each measurement.
        now += 10000;
        Render(ToneFrames); // the previous voice ends
        ASSERT_EQ(effects.Play(c.name, At(0, 0, 0)), S_OK);
        const double expected = monoPeak * c.gain;
        EXPECT_NEAR(PeaksAfterSettling().Max(), expected, expected / 20 + SilenceLimit);
    }
}

// An effect that loads but that the device cannot play is named on stderr,
// once; a missing file stays quiet.
TEST_F(SoundEffectsTest, UnplayableEffectsAreReportedOnce)
{
    // Zero samples at 24 bits: the test expects this file to load but not to play on the device.
    std::vector<uint8_t> samples(300, 0);
    folder.Write("Sound/deep.wav", tests::WaveBytes().Format(1, 1, Rate, 24).Chunk("data", samples).Bytes());
    Define("1", R"(<File name="deep" path="Sound/deep.wav"/>
                  <File name="missing" path="Sound/none.wav"/>)");
    ASSERT_EQ(effects.Init(), S_OK);
    testing::internal::CaptureStderr();
    // Deep is played twice to show its report is printed once. Missing returns the same E_PENDING
    // with no output.
    for (const char* name : {"deep", "missing", "deep"}) {
        now += 1000;
        EXPECT_EQ(effects.Play(name, effects.ListenerPosition()), E_PENDING) << name;
    }
    const std::string reported = testing::internal::GetCapturedStderr();
    const auto first = reported.find("Sound/deep.wav");
    ASSERT_NE(first, std::string::npos) << reported;
    EXPECT_EQ(reported.find("Sound/deep.wav", first + 1), std::string::npos) << reported;
    EXPECT_EQ(reported.find("none.wav"), std::string::npos) << reported;
}

TEST_F(SoundEffectsTest, ReleasedBuffersLoadAgainOnTheNextPlay)
{
    Define("1", R"(<File name="tone" path="Sound/tone.wav"/>)");
    ASSERT_EQ(effects.Init(), S_OK);
    ASSERT_EQ(effects.Play("tone", effects.ListenerPosition()), S_OK);
    // Removing the file after the first play shows that the next play uses the data already
    // decoded.
    std::filesystem::remove(folder.Path() / "Sound/tone.wav");
    now += 1000;
    EXPECT_EQ(effects.Play("tone", effects.ListenerPosition()), S_OK); // decoded once, kept
    EXPECT_TRUE(effects.ReleaseBuffers());
    now += 1000;
    // After ReleaseBuffers the file must be read again, and it is gone, so Play gives E_PENDING.
    // Writing the file back lets the next play succeed, so the earlier failure is not remembered.
    EXPECT_EQ(effects.Play("tone", effects.ListenerPosition()), E_PENDING);
    folder.Write("Sound/tone.wav", ToneWave(ToneFrames));
    now += 1000;
    EXPECT_EQ(effects.Play("tone", effects.ListenerPosition()), S_OK);
}

TEST_F(SoundEffectsTest, RolloffAndListenerPlaceTheSound)
{
    struct Case {
        const char* rolloff;
        HRESULT init;
        double farGain;
    } cases[] = {{"1", S_OK, 0.1}, {"-1", S_OK, 1.0}, {"0", S_OK, 1.0}, {"2", S_OK, 1.0 / 19}, {"20", E_INVALIDARG, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rolloff);
        Define(c.rolloff, R"(<File name="tone" path="Sound/tone.wav"/>)");
        SoundEffects placed;
        ASSERT_EQ(placed.Init(), c.init);
        if (FAILED(c.init))
            continue;
        // The peak at the listener's own position is the reference for the far play at z = 10.
        ASSERT_EQ(placed.Play("tone", placed.ListenerPosition()), S_OK);
        int nearPeak = PeaksAfterSettling().Max();
        Render(ToneFrames);
        now += 1000;
        ASSERT_EQ(placed.Play("tone", At(0, 0, 10)), S_OK);
        EXPECT_NEAR(PeaksAfterSettling().Max(), nearPeak * c.farGain, nearPeak * c.farGain / 10 + SilenceLimit);
        Render(ToneFrames);
    }

    Define("1", R"(<File name="tone" path="Sound/tone.wav"/>)");
    SoundEffects moved;
    // Before Init these setters return E_PENDING. The listener position still takes effect once
    // Init runs, as the panning check below shows.
    EXPECT_EQ(moved.SetListenerPosition(10, 0, 0), E_PENDING); // kept for the device to come
    EXPECT_EQ(moved.SetRolloff(1), E_PENDING);
    ASSERT_EQ(moved.Init(), S_OK);
    ASSERT_EQ(moved.Play("tone", At(5, 0, 0)), S_OK);
    Peaks peaks = PeaksAfterSettling();
    // The sound is at x 5 and the listener at x 10, so the left channel must exceed four times the
    // right.
    EXPECT_GT(peaks.left, peaks.right * 4); // the listener stands to the right of the sound
}

TEST_F(SoundEffectsTest, MissingOrMalformedDefinitionsFailStartUp)
{
    // With no definition file, Init fails. A File element with no closing tag also fails. An empty
    // but well-formed definition then succeeds on the same object.
    EXPECT_EQ(effects.Init(), E_FAIL);
    folder.Write("System/WaveDefine.xml", "<WaveDefine><File></WaveDefine>");
    EXPECT_EQ(effects.Init(), E_FAIL);
    Define("1", "");
    EXPECT_EQ(effects.Init(), S_OK);
}

} // namespace
} // namespace vorn2
