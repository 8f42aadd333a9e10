/*
 * Checks how Config reads its XML settings file and how it stores a window rectangle. A table of
 * cases each writes a file (or none) into a fresh temporary game folder, loads it, and compares
 * every field with the expected values. The results fix the defaults and the range rules: 640×480
 * when no size is given, scale 0 without a file and 0.5 when the file is read, and switches set
 * only by a non-zero integer.
 */
#include "app/Config.h"
#include "platform/DataPath.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace vorn2 {
namespace {

// Every field that LoadFile can set, so each case states the full Config it should leave behind.
struct Expected {
    int width;
    int height;
    float scale;
    bool forceReference;
    bool forceSoftwareVP;
    float adjust;
    int bgmVol;
    int soundVol;
    int texno;
    bool nocache;
    bool managetex;
};

TEST(ConfigTest, ReadsSettingsFile)
{
    struct Case {
        const char* name;
        const char* xml; // null: no file
        HRESULT result;
        Expected expected;
    };
    // Without a file or with malformed XML the result is E_FAIL and scale stays 0. Once a file
    // parses, scale reads 0.5 unless a larger value is given, and 0.3 is raised to 0.5. Only
    // lower-case 'dv' sets both force switches.
    const Case cases[] = {
        {"no file keeps the defaults", nullptr, E_FAIL, {640, 480, 0.0f, false, false, 0.0f, 0, 0, 0, false, false}},
        {"everything",
         "<Config><display width='800' height='600' scale='1.5' adjust='0.5' emulation='dv'/><BGM vol='-2000'/>"
         "<Sound vol='-300'/><Window texno='2' ministate='1'/><System nocache='1' managetex='3'/></Config>",
         S_OK, {800, 600, 1.5f, true, true, 0.5f, -2000, -300, 2, true, true}},
        {"small scale is raised, capital D forces nothing", "<Config><display scale='0.3' emulation='D'/></Config>",
         S_OK, {640, 480, 0.5f, false, false, 0.0f, 0, 0, 0, false, false}},
        {"display without scale reads 0.5", "<Config><display width='1024' height='768'/></Config>", S_OK,
         {1024, 768, 0.5f, false, false, 0.0f, 0, 0, 0, false, false}},
        {"a size left out keeps the default", "<Config><display height='300'/></Config>", S_OK,
         {640, 300, 0.5f, false, false, 0.0f, 0, 0, 0, false, false}},
        {"sizes that are not numbers or not positive keep the defaults",
         "<Config><display width='abc' height='0'/></Config>", S_OK,
         {640, 480, 0.5f, false, false, 0.0f, 0, 0, 0, false, false}},
        {"negative sizes keep the defaults, the smallest positive one is taken",
         "<Config><display width='-800' height='1'/></Config>", S_OK,
         {640, 1, 0.5f, false, false, 0.0f, 0, 0, 0, false, false}},
        {"malformed keeps the defaults", "<Config><display width='800'></Config>", E_FAIL,
         {640, 480, 0.0f, false, false, 0.0f, 0, 0, 0, false, false}},
        {"switches need a non-zero integer", "<Config><System nocache='0' managetex='x'/><BGM/></Config>", S_OK,
         {640, 480, 0.0f, false, false, 0.0f, 0, 0, 0, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder, so a config.xml written by an earlier case cannot be read
        // by a later one.
        tests::TempFolder folder;
        SetGameFolder(folder.Path());
        if (c.xml)
            folder.Write("System/config.xml", c.xml);
        Config config;
        // The file is written as "System/config.xml" but loaded as "system/config.xml". Expecting
        // S_OK means the lookup must match the folder name regardless of case.
        EXPECT_EQ(config.LoadFile("system/config.xml"), c.result);
        EXPECT_EQ(config.width, c.expected.width);
        EXPECT_EQ(config.height, c.expected.height);
        EXPECT_FLOAT_EQ(config.scale, c.expected.scale);
        EXPECT_EQ(config.forceReference, c.expected.forceReference);
        EXPECT_EQ(config.forceSoftwareVP, c.expected.forceSoftwareVP);
        EXPECT_FLOAT_EQ(config.adjust, c.expected.adjust);
        EXPECT_EQ(config.bgmVol, c.expected.bgmVol);
        EXPECT_EQ(config.soundVol, c.expected.soundVol);
        EXPECT_EQ(config.texno, c.expected.texno);
        EXPECT_EQ(config.nocache, c.expected.nocache);
        EXPECT_EQ(config.managetex, c.expected.managetex);
    }
    // The temporary folder is gone by now, so the game folder is pointed back at the working
    // directory for later tests.
    SetGameFolder(".");
}

TEST(ConfigTest, StoreWindowRectKeepsConfiguredSizeForDesktopSizedWindow)
{
    Config config;
    // A window that covers the whole desktop rectangle leaves the configured 640 width and the 0
    // position untouched.
    config.StoreWindowRect(0, 0, 1280, 1024, 0, 0, 1280, 1024);
    EXPECT_EQ(config.width, 640);
    EXPECT_EQ(config.x, 0);
    // A smaller window is stored as position and size: 760 - 100 = 660 wide and 570 - 50 = 520
    // high.
    config.StoreWindowRect(100, 50, 760, 570, 0, 0, 1280, 1024);
    EXPECT_EQ(config.x, 100);
    EXPECT_EQ(config.y, 50);
    EXPECT_EQ(config.width, 660);
    EXPECT_EQ(config.height, 520);
}

} // namespace
} // namespace vorn2
