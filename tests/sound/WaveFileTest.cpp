/*
 * Checks the WAVE reader against files built byte by byte with WaveBytes and written into a
 * temporary game folder. Each case writes its bytes, opens them through WaveFile, and compares the
 * parsed format fields and the sample bytes. For malformed input it checks instead that Open fails
 * and leaves nothing behind. Expected formats list tag, channels, rate, average bytes per second,
 * block align and bits, so the derived fields must agree: mono 16-bit at 22050 Hz gives block
 * align 2 and 44100 bytes per second. A last test covers opening a second file with the same
 * object.
 */
#include "sound/WaveFile.h"

#include "platform/DataPath.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaveBytes.h"

#include <gtest/gtest.h>

namespace vorn2 {
namespace {

using tests::WaveBytes;

const std::vector<uint8_t> Samples = {1, 2, 3, 4, 5, 6};

// Builder preloaded with a PCM fmt chunk of one channel, 22050 Hz and 16 bits, the prefix most
// cases share; callers append their own chunks.
WaveBytes MonoPcm()
{
    return std::move(WaveBytes().Format(1, 1, 22050, 16));
}

TEST(WaveFile, ReadsPlainPcmFiles)
{
    // Each case pairs file bytes with the format expected back. Stereo 8-bit at 11025 Hz gives
    // block align 2 and 22050 bytes per second. Extensible headers holding plain PCM report tag 1:
    // stereo 16-bit at 44100 Hz expects block align 4 and 176400 bytes per second. 24-bit storage
    // with 20 valid bits still reports 24 bits and block align 3. Unknown chunks anywhere, an
    // 18-byte fmt, any form type and a RIFF size past the end of the file are all accepted.
    struct Case {
        const char* name;
        std::string bytes;
        WaveFormat format;
        std::vector<uint8_t> samples;
    } cases[] = {
        {"mono 16-bit", MonoPcm().Chunk("data", Samples).Bytes(), {1, 1, 22050, 44100, 2, 16}, Samples},
        {"stereo 8-bit", WaveBytes().Format(1, 2, 11025, 8).Chunk("data", Samples).Bytes(),
         {1, 2, 11025, 22050, 2, 8}, Samples},
        {"chunks before, between and after, odd sizes padded",
         WaveBytes()
             .Chunk("JUNK", {9, 9, 9})
             .Format(1, 1, 22050, 16)
             .Chunk("LIST", {7, 7, 7, 7, 7})
             .Chunk("data", {1, 2, 3})
             .Chunk("cue ", {0, 0, 0, 0})
             .Bytes(),
         {1, 1, 22050, 44100, 2, 16}, {1, 2, 3}},
        {"fmt longer than 16 bytes", WaveBytes().Format(1, 1, 22050, 16, 18).Chunk("data", Samples).Bytes(),
         {1, 1, 22050, 44100, 2, 16}, Samples},
        {"any form type", WaveBytes("XYZW").Format(1, 1, 22050, 16).Chunk("data", Samples).Bytes(),
         {1, 1, 22050, 44100, 2, 16}, Samples},
        {"empty data", MonoPcm().Chunk("data", {}).Bytes(), {1, 1, 22050, 44100, 2, 16}, {}},
        {"extensible format of plain PCM",
         WaveBytes().Extensible(2, 44100, 16, 1).Chunk("data", Samples).Bytes(), {1, 2, 44100, 176400, 4, 16},
         Samples},
        {"extensible PCM with fewer valid bits than stored",
         WaveBytes().Extensible(1, 48000, 24, 1, 20).Chunk("data", Samples).Bytes(), {1, 1, 48000, 144000, 3, 24},
         Samples},
        {"RIFF size past the end of the file", MonoPcm().Chunk("data", Samples).Bytes(100000),
         {1, 1, 22050, 44100, 2, 16}, Samples},
    };
    tests::TempFolder folder;
    // Relative names passed to Open resolve inside the temporary folder.
    SetGameFolder(folder.Path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case overwrites the same file, so one folder serves the whole loop.
        folder.Write("Sound/test.wav", c.bytes);
        WaveFile wave;
        // The name differs from the written one in letter case and separator, so Open must match
        // names case-insensitively and accept backslashes.
        ASSERT_TRUE(wave.Open("sound\\TEST.wav"));
        const WaveFormat& format = wave.Format();
        EXPECT_EQ(format.formatTag, c.format.formatTag);
        EXPECT_EQ(format.channels, c.format.channels);
        EXPECT_EQ(format.samplesPerSec, c.format.samplesPerSec);
        EXPECT_EQ(format.avgBytesPerSec, c.format.avgBytesPerSec);
        EXPECT_EQ(format.blockAlign, c.format.blockAlign);
        EXPECT_EQ(format.bitsPerSample, c.format.bitsPerSample);
        EXPECT_EQ(wave.Samples(), c.samples);
    }
}

TEST(WaveFile, RefusesMalformedFiles)
{
    // Drops the last drop bytes, cutting a chunk short without changing any size field.
    auto truncated = [](std::string bytes, size_t drop) { return bytes.substr(0, bytes.size() - drop); };
    // A GUID that shares only its first bytes, the format tag, with PCM's.
    std::string otherSubFormat = WaveBytes().Extensible(1, 22050, 16, 1).Chunk("data", Samples).Bytes();
    // 12 skips the RIFF header and form type, and 8 skips the fmt chunk header. Offset 39 of the
    // extensible fmt body falls inside the sub-format GUID, past its leading format tag, so the
    // tag still reads PCM while the GUID differs.
    otherSubFormat[12 + 8 + 39] ^= 0x01;
    // The "data outside the RIFF chunk" case sets the RIFF size to 4 + 8 + 16, which covers only
    // the form type and the fmt chunk, so the data chunk lies beyond it. Declared sizes of
    // 0xFFFFFFF0 and 0x7FFFFFFF must fail rather than be read.
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty file", ""},
        {"shorter than a chunk header", "RIFF"},
        {"data before fmt", WaveBytes().Chunk("data", Samples).Format(1, 1, 22050, 16).Bytes()},
        {"no fmt", WaveBytes().Chunk("data", Samples).Bytes()},
        {"no data", MonoPcm().Bytes()},
        {"fmt of 14 bytes", WaveBytes().Format(1, 1, 22050, 16, 14).Chunk("data", Samples).Bytes()},
        {"compressed format", WaveBytes().Format(2, 1, 22050, 4).Chunk("data", Samples).Bytes()},
        {"extensible format without its extension",
         WaveBytes().Format(0xFFFE, 1, 22050, 16).Chunk("data", Samples).Bytes()},
        {"extensible format of floats", WaveBytes().Extensible(1, 22050, 32, 3).Chunk("data", Samples).Bytes()},
        {"extensible format of another GUID", otherSubFormat},
        {"extensible format with a short extension",
         WaveBytes().Extensible(1, 22050, 16, 1, 16, 10).Chunk("data", Samples).Bytes()},
        {"extensible PCM with more valid bits than stored",
         WaveBytes().Extensible(1, 22050, 16, 1, 24).Chunk("data", Samples).Bytes()},
        {"no channels", WaveBytes().Format(1, 0, 22050, 16).Chunk("data", Samples).Bytes()},
        {"12-bit samples", WaveBytes().Format(1, 1, 22050, 12).Chunk("data", Samples).Bytes()},
        {"data size near 4 GB", MonoPcm().Chunk("data", Samples, 0xFFFFFFF0).Bytes()},
        {"data one byte short", truncated(MonoPcm().Chunk("data", Samples).Bytes(), 1)},
        {"fmt size past the end", WaveBytes().Chunk("fmt ", {1, 0, 1, 0}, 0x7FFFFFFF).Bytes()},
        {"fmt cut short", truncated(MonoPcm().Bytes(), 4)},
        {"chunk size past the end before data", MonoPcm().Chunk("LIST", {1, 2}, 0x10000000).Chunk("data", Samples).Bytes()},
        {"data outside the RIFF chunk", MonoPcm().Chunk("data", Samples).Bytes(4 + 8 + 16)},
    };
    tests::TempFolder folder;
    SetGameFolder(folder.Path());
    for (const auto& c : cases) {
        folder.Write("bad.wav", c.bytes);
        WaveFile wave;
        // A failed Open must leave no samples and a zero format tag.
        EXPECT_FALSE(wave.Open("bad.wav")) << c.name;
        EXPECT_TRUE(wave.Samples().empty()) << c.name;
        EXPECT_EQ(wave.Format().formatTag, 0) << c.name;
    }
    WaveFile wave;
    // A file that does not exist also fails.
    EXPECT_FALSE(wave.Open("missing.wav"));
}

TEST(WaveFile, ReopeningReplacesWhatWasRead)
{
    tests::TempFolder folder;
    SetGameFolder(folder.Path());
    folder.Write("a.wav", MonoPcm().Chunk("data", Samples).Bytes());
    // b.wav has a data chunk but no fmt, so opening it fails.
    folder.Write("b.wav", WaveBytes().Chunk("data", Samples).Bytes());
    WaveFile wave;
    ASSERT_TRUE(wave.Open("a.wav"));
    wave.Close();
    EXPECT_EQ(wave.Samples(), Samples); // closing keeps what was read
    // A failed Open clears the samples kept from the earlier file.
    EXPECT_FALSE(wave.Open("b.wav"));
    EXPECT_TRUE(wave.Samples().empty());
    // After a failure the object can still open a good file.
    EXPECT_TRUE(wave.Open("a.wav"));
}

} // namespace
} // namespace vorn2
