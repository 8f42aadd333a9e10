#include "sound/BgmPlayer.h"

#include "tests/support/MidiBytes.h"
#include "tests/support/SoundFixture.h"

namespace vorn2 {
namespace {

using tests::MidiBytes;

// An eighth note at the start of a piece of eight quarters (4 s), silent after
// the note has died away.
std::string OneNotePiece(uint8_t key)
{
    auto bytes = MidiBytes(0, 96)
                     .Track({{0, {0xC0, 0}}, {0, {0x90, key, 127}}, {48, {0x80, key, 0}}, {720, MidiBytes::EndOfTrack()}})
                     .Bytes();
    return std::string(bytes.begin(), bytes.end());
}

class BgmPlayerTest : public tests::SoundFixture {
protected:
    static constexpr int SoundingLimit = 300;

    void SetUp() override
    {
        SoundFixture::SetUp();
        folder.Write("Music/world.mid", OneNotePiece(60));
        folder.Write("Music/battle.mid", OneNotePiece(72));
        folder.Write("Music/long.mid", OneNotePiece(72));
        folder.Write("Music/broken.mid", "MThd");
        folder.Write("System/BGMDefine.xml", R"(<?xml version="1.0" encoding="Shift_JIS"?>
<BGMDefine>
  <File name="world" path="Music/world.mid" vol="-500"/>
  <File name="field" path="Music/world.mid" vol="-100"/>
  <File name="spelt" path="music\WORLD.mid" vol="-100"/>
  <File name="battle" path="Music/none.mid" vol="-200"/>
  <File name="battle" path="Music/battle.mid" vol="-200" loop_s="1536"/>
  <File name="long" path="Music/long.mid" loop_s="6144"/>
  <File name="broken" path="Music/broken.mid" vol="-3000"/>
  <File name="missing" path="Music/none.mid" vol="-3000"/>
  <File name="nopath" path="" vol="-100"/>
</BGMDefine>)");
        ASSERT_EQ(bgm.Init(), S_OK);
    }

    // Peak over the next stretch of output.
    int Peak(int frames)
    {
        auto out = Render(frames);
        int peak = 0;
        for (int16_t sample : out)
            peak = std::max(peak, std::abs(static_cast<int>(sample)));
        return peak;
    }

    BgmPlayer bgm;
};

TEST_F(BgmPlayerTest, NamedPieceSoundsAndTheSamePieceGoesOnUntouched)
{
    EXPECT_EQ(bgm.Play("world"), S_OK);
    EXPECT_EQ(bgm.PathVolume(), -500);
    EXPECT_GT(Peak(Rate / 2), SoundingLimit);
    Render(Rate / 2);
    EXPECT_LE(Peak(Rate), SilenceLimit); // the note has died away

    // Neither name restarts the piece: no new note.
    EXPECT_EQ(bgm.Play("world"), S_FALSE);
    EXPECT_EQ(bgm.Play("field"), S_FALSE);
    EXPECT_EQ(bgm.PathVolume(), -500);
    EXPECT_LE(Peak(Rate / 2), SilenceLimit);

    // The same file spelt otherwise is another piece.
    EXPECT_EQ(bgm.Play("spelt"), S_OK);
    EXPECT_EQ(bgm.PathVolume(), -100);
    EXPECT_GT(Peak(Rate / 2), SoundingLimit);

    // After "_stop" the same name starts the piece again from its beginning.
    EXPECT_EQ(bgm.Play("_stop"), S_OK);
    EXPECT_FALSE(bgm.IsPlaying());
    EXPECT_EQ(bgm.CurrentPath(), "");
    EXPECT_EQ(bgm.PathVolume(), -9600);
    EXPECT_EQ(bgm.Play("world"), S_OK);
    EXPECT_GT(Peak(Rate / 2), SoundingLimit);
}

TEST_F(BgmPlayerTest, MuteAndReplayChangeOnlyTheVolume)
{
    ASSERT_EQ(bgm.Play("battle"), S_OK);
    EXPECT_EQ(bgm.Play("_mute"), E_INVALIDARG);
    EXPECT_EQ(bgm.PathVolume(), -9600);
    EXPECT_TRUE(bgm.IsPlaying());
    Render(Rate / 8);
    EXPECT_LE(Peak(Rate / 4), SilenceLimit);

    EXPECT_EQ(bgm.Play("_replay"), E_INVALIDARG);
    EXPECT_EQ(bgm.PathVolume(), -200);
    EXPECT_EQ(bgm.CurrentPath(), "Music/battle.mid");
}

TEST_F(BgmPlayerTest, TrackVolumeAndOffsetAddAndClamp)
{
    ASSERT_EQ(bgm.Play("world"), S_OK);
    struct Case {
        int offset;
        int returned;
        int path;
    } cases[] = {
        {-2000, -2500, -2500}, {-10000, -10500, -9600}, {0, -500, -500},
        {3000, 2500, 0},       {INT_MIN + 100, INT_MIN, -9600},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bgm.SetVolumeOffset(c.offset), c.returned) << c.offset;
        EXPECT_EQ(bgm.PathVolume(), c.path) << c.offset;
    }
    bgm.SetVolumeOffset(-2000);
    ASSERT_EQ(bgm.Play("battle"), S_OK);
    EXPECT_EQ(bgm.PathVolume(), -2200);
}

TEST_F(BgmPlayerTest, PieceThatFailsToStartLeavesTheOldOnePlaying)
{
    ASSERT_EQ(bgm.Play("world"), S_OK);
    for (const char* name : {"broken", "missing", "broken"}) {
        EXPECT_EQ(bgm.Play(name), E_FAIL) << name; // asked again, it fails again
        EXPECT_TRUE(bgm.IsPlaying());
        EXPECT_EQ(bgm.CurrentPath(), "Music/world.mid");
        EXPECT_EQ(bgm.PathVolume(), -500);
    }
    EXPECT_GT(Peak(Rate / 2), SoundingLimit); // the old piece was never stopped

    for (const char* name : {"nopath", "unknown", ""})
        EXPECT_EQ(bgm.Play(name), E_INVALIDARG) << name;
    EXPECT_EQ(bgm.CurrentPath(), "Music/world.mid");
}

TEST_F(BgmPlayerTest, LoopStartInsideThePieceRepeatsFromThere)
{
    // "battle" loops from its third quarter (1 s) at its end (4 s): the note at
    // its start is not heard again. "long" has its loop start at its end, so the
    // whole piece repeats.
    ASSERT_EQ(bgm.Play("battle"), S_OK);
    Render(Rate * 3 / 2);
    EXPECT_LE(Peak(Rate * 9 / 2), SilenceLimit);

    ASSERT_EQ(bgm.Play("long"), S_OK);
    Render(Rate * 7 / 2);
    EXPECT_GT(Peak(Rate), SoundingLimit);
}

TEST_F(BgmPlayerTest, PreloadAndCacheKeepParsedFiles)
{
    EXPECT_EQ(bgm.Preload("battle"), S_OK);
    EXPECT_EQ(bgm.Preload("missing"), E_FAIL);
    EXPECT_EQ(bgm.Preload("unknown"), E_INVALIDARG);
    std::filesystem::remove(folder.Path() / "Music/battle.mid");
    EXPECT_EQ(bgm.Play("battle"), S_OK); // from the cache
    EXPECT_EQ(bgm.ClearCache(), S_OK);
    EXPECT_EQ(bgm.Play("_stop"), S_OK);
    EXPECT_EQ(bgm.Play("battle"), E_FAIL);
}

TEST_F(BgmPlayerTest, MissingDefinitionsFailStartUp)
{
    std::filesystem::remove(folder.Path() / "System/BGMDefine.xml");
    BgmPlayer other;
    EXPECT_EQ(other.Init(), E_FAIL);
    MidiPlayer idle;
    EXPECT_EQ(idle.Play("Music/world.mid", 0), E_PENDING);
    EXPECT_EQ(idle.Stop(), E_PENDING);
    EXPECT_EQ(idle.SetVolume(0), E_PENDING);
    EXPECT_EQ(idle.ClearCache(), E_PENDING);
}

} // namespace
} // namespace vorn2
