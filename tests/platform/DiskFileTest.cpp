/*
 * Tests DiskFile and ReplaceDataFile in a temporary game folder, named after the process and
 * rebuilt for each test, with the previous game folder restored afterwards. Files are written and
 * read raw with standard streams, so what DiskFile wrote or read is checked byte for byte. The
 * cases cover calls on a closed file, refused opens, the counted-block layout, all-or-nothing
 * reads, truncation, reopening, timestamps and replacement through a temporary file.
 */
#include "platform/DataPath.h"
#include "platform/DiskFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vorn2 {
namespace {

namespace fs = std::filesystem;

class DiskFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedFolder_ = GameFolder();
        // The process id keeps separate runs apart, and remove_all first clears anything an
        // earlier run with the same id left.
        folder_ = fs::temp_directory_path() / ("vorn2-diskfile-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "Save");
        SetGameFolder(folder_);
    }

    void TearDown() override
    {
        SetGameFolder(savedFolder_);
        fs::remove_all(folder_);
    }

    void WriteRaw(const std::string& name, const std::string& bytes)
    {
        std::ofstream(folder_ / name, std::ios::binary) << bytes;
    }

    std::string ReadRaw(const std::string& name)
    {
        std::ifstream in(folder_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // Counts the entries of /proc/self/fd. The iterator's own descriptor is counted every time, so
    // only differences between calls mean anything.
    static size_t OpenDescriptors()
    {
        return static_cast<size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), {}));
    }

    fs::path folder_;
    fs::path savedFolder_;
};

TEST_F(DiskFileTest, WithoutAnOpenFileEverythingIsPending)
{
    // A default DiskFile has no file: every transfer returns E_PENDING and GetTime returns 0.
    DiskFile file;
    char byte = 0;
    EXPECT_EQ(file.Read(&byte, 1), E_PENDING);
    EXPECT_EQ(file.Write(&byte, 1), E_PENDING);
    EXPECT_EQ(file.WriteCounted("a", 1), E_PENDING);
    EXPECT_EQ(file.ReadBytes(&byte, 1), E_PENDING);
    EXPECT_EQ(file.GetTime(), 0u);

    // A failed open leaves the stream without a file.
    struct Case {
        const char* path;
        bool write;
    };
    const Case refused[] = {
        {"Save/Missing.Dat", false},   // reading needs an existing file
        {"NoFolder/File.Dat", true},   // the folder must exist to create a file
        {"../Outside.Dat", true},      // paths may not climb out of the game folder
        {"Save", false},               // a folder is not a file
    };
    for (const Case& c : refused) {
        EXPECT_EQ(file.Open(c.path, c.write), E_FAIL) << c.path;
        EXPECT_FALSE(file.IsOpen()) << c.path;
        EXPECT_EQ(file.Read(&byte, 1), E_PENDING) << c.path;
    }
    // Refusing "../Outside.Dat" created nothing beside the game folder.
    EXPECT_FALSE(fs::exists(folder_.parent_path() / "Outside.Dat"));
}

TEST_F(DiskFileTest, WrittenBlocksReadBackAndLieInTheFileAsInMemory)
{
    // The version is written in host byte order; the expected bytes below are its little-endian
    // form.
    const int32_t version = 0x0101;
    const char name[] = "\x83\x65\x83\x58\x83\x67"; // a CP932 text
    {
        DiskFile file;
        ASSERT_EQ(file.Open("Save\\File01.Dat", true), S_OK);
        EXPECT_EQ(file.Write(&version, sizeof version), S_OK);
        EXPECT_EQ(file.WriteCounted(name, 6), S_OK);
        EXPECT_EQ(file.WriteCounted("", 0), S_OK);
    }
    // WriteCounted writes a 4-byte count before its bytes: 4 bytes for the version, 4+6 for the
    // text and 4 for the empty block, 18 in all.
    const std::string expected("\x01\x01\x00\x00"
                               "\x06\x00\x00\x00\x83\x65\x83\x58\x83\x67"
                               "\x00\x00\x00\x00",
                               18);
    EXPECT_EQ(ReadRaw("Save/File01.Dat"), expected);

    DiskFile file;
    ASSERT_EQ(file.Open("Save\\File01.Dat", false), S_OK);
    int32_t readVersion = 0;
    uint32_t count = 0;
    char text[6] = {};
    ASSERT_EQ(file.Read(&readVersion, sizeof readVersion), S_OK);
    ASSERT_EQ(file.Read(&count, sizeof count), S_OK);
    ASSERT_EQ(count, 6u);
    // ReadBytes reads just the given number of bytes with no count of its own, matching what
    // WriteCounted put after its count.
    ASSERT_EQ(file.ReadBytes(text, count), S_OK);
    ASSERT_EQ(file.Read(&count, sizeof count), S_OK);
    EXPECT_EQ(readVersion, version);
    EXPECT_EQ(std::memcmp(text, name, 6), 0);
    EXPECT_EQ(count, 0u);
    // All 18 bytes are consumed, so one more byte fails.
    EXPECT_EQ(file.Read(text, 1), E_FAIL);
}

TEST_F(DiskFileTest, ReadsAreAllOrNothing)
{
    WriteRaw("Short.Dat", std::string("\x01\x02\x03\x04\x05\x06\x07", 7));
    DiskFile file;
    ASSERT_EQ(file.Open("Short.Dat", false), S_OK);
    uint32_t value = 0;
    EXPECT_EQ(file.Read(&value, 4), S_OK);
    // The first four bytes read back in little-endian order.
    EXPECT_EQ(value, 0x04030201u);
    EXPECT_EQ(file.Read(&value, 4), E_FAIL) << "4 bytes asked, 3 left";
    EXPECT_EQ(file.Read(&value, 1), E_FAIL) << "the short read consumed the rest";
    // A zero-byte read succeeds even with nothing left.
    EXPECT_EQ(file.Read(&value, 0), S_OK);
}

TEST_F(DiskFileTest, OpeningForWritingEmptiesTheFile)
{
    WriteRaw("Old.Dat", "old contents");
    DiskFile file;
    // Opening for writing truncates, so only "new" remains of the 12 old bytes.
    ASSERT_EQ(file.Open("Old.Dat", true), S_OK);
    ASSERT_EQ(file.Write("new", 3), S_OK);
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(ReadRaw("Old.Dat"), "new");
}

TEST_F(DiskFileTest, SecondOpenClosesTheFirstFile)
{
    WriteRaw("A.Dat", "a");
    WriteRaw("B.Dat", "b");
    DiskFile file;
    ASSERT_EQ(file.Open("A.Dat", false), S_OK);
    // The descriptor count with A open. Opening B must close A so the count stays the same, and
    // the failed third open closes B, leaving one fewer.
    const size_t withOne = OpenDescriptors();
    ASSERT_EQ(file.Open("B.Dat", false), S_OK);
    EXPECT_EQ(OpenDescriptors(), withOne);
    char byte = 0;
    ASSERT_EQ(file.Read(&byte, 1), S_OK);
    EXPECT_EQ(byte, 'b');
    EXPECT_EQ(file.Open("Missing.Dat", false), E_FAIL);
    EXPECT_EQ(OpenDescriptors(), withOne - 1);
}

TEST_F(DiskFileTest, GetTimeIsTheLastWriteTimeInWindowsFileTimeSteps)
{
    WriteRaw("Timed.Dat", "x");
    // 2000-01-01 00:00:00.5 UTC.
    const timespec times[2] = {{946684800, 500000000}, {946684800, 500000000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (folder_ / "Timed.Dat").c_str(), times, 0), 0);
    DiskFile file;
    ASSERT_EQ(file.Open("Timed.Dat", false), S_OK);
    // File times count 100-nanosecond steps from 1601: (946684800 + 11644473600) s × 10^7 =
    // 125911584000000000, plus 5000000 for the half second.
    EXPECT_EQ(file.GetTime(), 125911584005000000ull);
    file.Close();
    // Once closed, GetTime returns 0 again.
    EXPECT_EQ(file.GetTime(), 0u);
}

// Whatever stands at the temporary name (a stale file, a link to a file
// outside the game folder, a link to nothing or to a folder), the new file
// is created there afresh: nothing is written through a link and the target
// ends a plain file with the new bytes.
TEST_F(DiskFileTest, ReplacingCreatesItsTemporaryFileAfreshWithoutFollowingLinks)
{
    // A folder beside the game folder, one per process, that a followed link would write into.
    const fs::path outside = fs::temp_directory_path() / ("vorn2-outside-" + std::to_string(::getpid()));
    const struct {
        const char* what;
        void (*plant)(const fs::path& temporary, const fs::path& outside);
    } cases[] = {
        {"nothing", [](const fs::path&, const fs::path&) {}},
        {"a stale file", [](const fs::path& temporary, const fs::path&) { std::ofstream(temporary) << "stale"; }},
        {"a link to an outside file",
         [](const fs::path& temporary, const fs::path& outside) { fs::create_symlink(outside / "file", temporary); }},
        {"a link to nothing",
         [](const fs::path& temporary, const fs::path& outside) { fs::create_symlink(outside / "none", temporary); }},
        {"a link to an outside folder",
         [](const fs::path& temporary, const fs::path& outside) { fs::create_directory_symlink(outside, temporary); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The outside folder and the old save are rebuilt for each case, so the checks see only
        // what this case did.
        fs::remove_all(outside);
        fs::create_directories(outside);
        std::ofstream(outside / "file") << "outside";
        WriteRaw("Save/File01.Dat", "old");
        // The temporary name is the target's name with ".tmp" appended.
        c.plant(folder_ / "Save/File01.Dat.tmp", outside);

        DiskFile file;
        // The callback writes the new contents into the temporary file, and its result is returned
        // by ReplaceDataFile.
        ASSERT_EQ(ReplaceDataFile("Save/File01.Dat", file, [](DiskFile& out) { return out.Write("new", 3); }), S_OK);
        EXPECT_EQ(ReadRaw("Save/File01.Dat"), "new");
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder_ / "Save/File01.Dat")));
        // symlink_status looks at a link itself rather than its target, so a leftover dangling
        // link would still count as present.
        EXPECT_FALSE(fs::exists(fs::symlink_status(folder_ / "Save/File01.Dat.tmp")));
        std::ifstream in(outside / "file");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "outside");
        // Nothing was created through the dangling link, and below, the linked folder still holds
        // only its own file.
        EXPECT_FALSE(fs::exists(outside / "none"));
        EXPECT_EQ(std::distance(fs::directory_iterator(outside), {}), 1);
    }
    fs::remove_all(outside);
}

TEST_F(DiskFileTest, AFailedReplacementKeepsTheOldFile)
{
    const struct {
        const char* what;
        bool folderAtTemporary;
        HRESULT written;
        HRESULT expected;
    } cases[] = {
        {"the writing fails", false, E_OUTOFMEMORY, E_OUTOFMEMORY},
        {"a folder stands at the temporary name", true, S_OK, E_FAIL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteRaw("Save/File01.Dat", "old");
        if (c.folderAtTemporary)
            fs::create_directories(folder_ / "Save/File01.Dat.tmp");
        DiskFile file;
        // The callback writes but then returns its case's result. A failure from it comes back
        // unchanged, while a folder at the temporary name yields E_FAIL and is left in place;
        // either way the old file stays.
        EXPECT_EQ(ReplaceDataFile("Save/File01.Dat", file,
                                  [&c](DiskFile& out) {
                                      out.Write("new", 3);
                                      return c.written;
                                  }),
                  c.expected);
        EXPECT_EQ(ReadRaw("Save/File01.Dat"), "old");
        EXPECT_EQ(fs::is_directory(folder_ / "Save/File01.Dat.tmp"), c.folderAtTemporary);
        // After a failed replacement, the file that was handed in is closed.
        EXPECT_FALSE(file.IsOpen());
        // The folder is removed so the next case starts without it.
        fs::remove_all(folder_ / "Save/File01.Dat.tmp");
    }
}

} // namespace
} // namespace vorn2
