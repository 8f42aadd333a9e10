/*
 * Tests the save-slot windows Load and Save against files in a temporary game folder. SlotFolder
 * redirects the game folder and writes real save files made by GameData::Save, which a test may
 * patch. The tests check how a slot's header becomes row text, and that the background worker
 * fills rows and the next frame repaints them. They also check how the slot count is read and
 * clamped, what TestValue answers, and how a click on a row runs the save or load scripts and
 * closes the list.
 */
#include "support/TempFolder.h"
#include "support/WindowTestSupport.h"

#include "platform/DataPath.h"
#include "ui/saves/Load.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

namespace vorn2 {
namespace {

// Load lists 10 slots and Save inherits its planes with only 4. The other kinds probe counts of 0,
// exactly 100, above 100, the largest int and a negative value.
const char* const SlotLayout = R"(<WindowDefine>
  <Window name="Load" x="50" y="50" w="360" h="320" count="10">
    <Plane name="list" x="16" y="24" w="312" h="120"/>
    <Plane name="file" x="4" y="4" w="80" h="20"/>
    <Plane name="name" x="88" y="4" w="220" h="20"/>
  </Window>
  <Window name="Save" base="Load" x="50" y="50" w="360" h="320" count="4"/>
  <Window name="Empty" base="Load" w="360" h="320" count="0"/>
  <Window name="Hundred" base="Load" w="360" h="320" count="100"/>
  <Window name="Over" base="Load" w="360" h="320" count="150"/>
  <Window name="Huge" base="Load" w="360" h="320" count="2147483647"/>
  <Window name="Negative" base="Load" w="360" h="320" count="-5"/>
</WindowDefine>)";

// The stage length sits after the version (4 bytes) and the state block.
constexpr size_t StageLengthOffset = 4 + 296;

// Points the game folder at a fresh temporary folder for the object's lifetime and restores the
// previous one when destroyed.
class SlotFolder {
public:
    SlotFolder() : previous(GameFolder()) { SetGameFolder(folder.Path()); }
    ~SlotFolder() { SetGameFolder(previous); }

    // A whole save file with the stage text, then patched by the caller.
    std::string SaveBytes(const char* stage)
    {
        GameData game;
        game.SetStage(stage);
        EXPECT_TRUE(SUCCEEDED(game.Save("Save/Made.Dat")));
        // Reads back the whole file byte for byte, so callers can patch the header.
        std::ifstream in(folder.Path() / "Save/Made.Dat", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void Write(int slot, const std::string& bytes)
    {
        // Slot numbers are padded to two digits, so 7 becomes File07.Dat and 120 becomes
        // File120.Dat.
        char name[32];
        std::snprintf(name, sizeof name, "Save/File%02d.Dat", slot);
        folder.Write(name, bytes);
    }

    tests::TempFolder folder;
    std::filesystem::path previous;
};

class LoadWindowTest : public testing::Test, protected tests::WindowFixture {
protected:
    void SetUp() override { Define(SlotLayout); }
    SlotFolder slots;
};

TEST_F(LoadWindowTest, HeaderRowsKeepTheSlotNumberUnlessTheHeaderReads)
{
    std::string good = slots.SaveBytes("S1");
    std::string newerMinor = good;
    // The first two bytes hold the major and minor version; the good file reads as 1.1.
    newerMinor[1] = 2;
    std::string newerMajor = good;
    newerMajor[0] = 2;
    newerMajor[1] = 0;
    std::string hostile = good;
    const int32_t huge = 0x7FFFFFF0;
    // Writes a stage length far larger than the file over the stored length.
    std::memcpy(hostile.data() + StageLengthOffset, &huge, sizeof huge);

    struct Case {
        const char* what;
        const std::string* bytes; // null: no file
        const char* shown;
    };
    const Case cases[] = {
        {"1.1 header with a stage", &good, "S1"},
        {"missing file", nullptr, "File 07"},
        {"version 1.2", &newerMinor, "File 07"},
        {"version 2.0", &newerMajor, "File 07"},
        {"stage length beyond the file", &hostile, "File 07"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(slots.folder.Path() / "Save/File07.Dat");
        if (c.bytes)
            slots.Write(7, *c.bytes);
        RefPtr<Load> window(new Load());
        std::vector<std::string> paths;
        for (int slot = 0; slot < 8; ++slot)
            paths.push_back(window->GetSlotPath(slot));
        // With the worker shut down, Process runs the slot-7 job on this thread, so the test sees
        // its result at once.
        window->Rows().Shutdown();
        window->Rows().Reset(paths);
        uint32_t before = window->Rows().ChangeCount();
        window->Rows().Process(SlotJob{7, window->GetSlotPath(7)});
        // A row whose header cannot be read keeps its "File NN" text and does not raise the change
        // count. Row 6, which was not processed, stays unchanged.
        EXPECT_EQ(window->Rows().Text(7), c.shown) << c.what;
        EXPECT_EQ(window->Rows().ChangeCount() - before, c.bytes == &good ? 1u : 0u) << c.what;
        EXPECT_EQ(window->Rows().Text(6), "File 06") << c.what;
    }
    EXPECT_EQ(Load().GetSlotPath(3), "Save/File03.Dat");
}

TEST_F(LoadWindowTest, TheThreadFillsRowsAndTheNextFrameRepaintsKeepingTheScroll)
{
    // Slots 2 and 9 get files. Slot 9 is the last of the 10 rows, which is beyond the visible list
    // after scrolling.
    slots.Write(2, slots.SaveBytes("North"));
    slots.Write(9, slots.SaveBytes("Keep"));
    RefPtr<Load> window(new Load());
    manager.AddWindow(window.Get());
    window->ApplyDefinition(manager);
    ASSERT_TRUE(SUCCEEDED(manager.DrawAll(host.device, host.mouse)));
    ASSERT_EQ(window->Rows().Count(), 10);
    ASSERT_EQ(window->AreaCount(), 1);
    // The scroll happens before the worker has finished. The loop waits for both found files to be
    // reported before the rows are checked.
    window->Area(0)->ScrollBy(40);
    while (window->Rows().ChangeCount() < 2)
        std::this_thread::yield();
    EXPECT_EQ(window->Rows().Text(2), "North");
    EXPECT_EQ(window->Rows().Text(9), "Keep");
    EXPECT_EQ(window->Rows().Text(3), "File 03");
    // This frame sees the changes and repaints the list texture, keeping the scroll of 40.
    manager.DrawAll(host.device, host.mouse);
    EXPECT_TRUE(window->Area(0)->HasTexture());
    EXPECT_EQ(window->ScrollPosition(0), 40) << "the repainted list keeps its scroll position";
}

TEST_F(LoadWindowTest, CountZeroQueuesNothingAndAnUnpaintedWindowGoesQuietly)
{
    // Overriding ClassName selects the "Empty" definition, whose count is 0.
    struct Kind : Load {
        const char* ClassName() const override { return "Empty"; }
    };
    RefPtr<Load> empty(new Kind());
    manager.AddWindow(empty.Get());
    manager.DrawAll(host.device, host.mouse);
    EXPECT_EQ(empty->Rows().Count(), 0);
    EXPECT_EQ(empty->Rows().ChangeCount(), 0u);
    EXPECT_EQ(empty->RowAt(100, 60), -1);

    // Made only to be asked, as the load check does, then released.
    RefPtr<Load> asked(new Load());
    // No slot file exists in the fresh folder. For a value that is not a bool, TestValue answers
    // true.
    EXPECT_FALSE(asked->AnySaveExists(manager));
    EXPECT_TRUE(asked->TestValue(Value(int32_t{3}))) << "any other value matches";
}

TEST_F(LoadWindowTest, TheCountIsReadWithinTheHundredNumberedSlotsAndSaidOnce)
{
    struct Kind : Load {
        explicit Kind(const char* kind) : kind(kind) {}
        const char* ClassName() const override { return kind; }
        const char* kind;
    };
    struct Case {
        const char* kind;
        int slots;
        bool fileAt99Counts;
    };
    // Counts above 100 clamp to 100, and a negative count gives no slots. Only a window with 100
    // slots reaches File99. File120 lies beyond every slot.
    const Case cases[] = {
        {"Hundred", 100, true}, {"Over", 100, true}, {"Huge", 100, true}, {"Negative", 0, false}, {"Load", 10, false},
    };
    slots.Write(99, slots.SaveBytes("last"));
    slots.Write(120, slots.SaveBytes("beyond"));
    // The out-of-range warnings go to stderr. The checks below expect the definition file to be
    // named only once, even though both Over and Huge are out of range.
    testing::internal::CaptureStderr();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        RefPtr<Load> window(new Kind(c.kind));
        manager.AddWindow(window.Get());
        window->ApplyDefinition(manager);
        ASSERT_TRUE(SUCCEEDED(manager.DrawAll(host.device, host.mouse)));
        EXPECT_EQ(window->SlotCount(), c.slots);
        EXPECT_EQ(window->Rows().Count(), c.slots);
        EXPECT_EQ(window->AnySaveExists(manager), c.fileAt99Counts) << "File120 is no slot";
        // Closing the window and applying removals takes it out of the manager before the next
        // case.
        window->Notify(nullptr, manager, NotifyClose);
        manager.ApplyRemovals();
    }
    const std::string said = testing::internal::GetCapturedStderr();
    const size_t first = said.find("System/WindowDefine.xml");
    ASSERT_NE(first, std::string::npos) << said;
    EXPECT_NE(said.find("Over"), std::string::npos) << "the first window read out of range is named: " << said;
    EXPECT_EQ(said.find("System/WindowDefine.xml", first + 1), std::string::npos) << "said once: " << said;
}

TEST_F(LoadWindowTest, TestValueAsksWhetherAnySlotOfTheDefinitionHasAFile)
{
    RefPtr<BaseWindow> load = manager.CreateWindow("Load");
    RefPtr<BaseWindow> save = manager.CreateWindow("Save");
    ASSERT_TRUE(load && save);
    EXPECT_FALSE(load->TestValue(Value(true)));
    EXPECT_FALSE(load->TestValue(Value(false)));
    slots.Write(6, slots.SaveBytes("x"));
    EXPECT_TRUE(load->TestValue(Value(true)));
    EXPECT_TRUE(load->TestValue(Value(false))) << "both flags ask the same";
    // Slot 6 is beyond Save's four slots, so that window finds no file.
    EXPECT_FALSE(save->TestValue(Value(true))) << "the Save definition lists four slots";
    EXPECT_TRUE(save->TestValue(Value(std::string("x"))));
}

class SlotClickTest : public LoadWindowTest {
protected:
    // Opens a window of the kind, paints it and clicks the middle of a row.
    RefPtr<Load> OpenAndClick(Load* window, int row)
    {
        // Holds a reference so the window stays alive after a click removes it from the manager.
        RefPtr<Load> held(window);
        manager.AddWindow(window);
        window->ApplyDefinition(manager);
        manager.DrawAll(host.device, host.mouse);
        Rect cell = window->RowCell(row);
        // RowCell is relative to the window, so the centre is shifted by the window's position
        // into screen coordinates.
        MouseEvent click = tests::MakeEvent(MouseEventType::LeftDown, window->x + (cell.left + cell.right) / 2,
                                            window->y + (cell.top + cell.bottom) / 2);
        manager.DispatchMouse(click);
        manager.ApplyRemovals();
        return held;
    }
};

TEST_F(SlotClickTest, SavingWritesTheSlotAfterTheScriptAndTheListThenLoadsIt)
{
    // The save script sets the stage before the state is written, so the file stores "Saved here".
    // The load script runs after loading, so it overrides the stage that was read. The money,
    // though, comes back as the saved 120.
    host.scripts[Save::SaveScript] = R"(<List><UserData stage="Saved here"/></List>)";
    host.scripts[Load::LoadScript] = R"(<List><UserData stage="Loaded"/></List>)";
    host.game.AddMoney(120);
    RefPtr<Load> save = OpenAndClick(new Save(), 2);
    EXPECT_EQ(host.sounds.front(), "click");
    EXPECT_FALSE(manager.IsOpen(save.Get())) << "a successful save closes the list";
    std::string stage;
    ASSERT_TRUE(SlotHeaderReader::ReadStage("Save/File02.Dat", stage));
    EXPECT_EQ(stage, "Saved here") << "the save script runs before the state is written";

    host.game.AddMoney(500);
    RefPtr<Load> load = OpenAndClick(new Load(), 2);
    EXPECT_FALSE(manager.IsOpen(load.Get()));
    EXPECT_EQ(host.game.Money(), 120);
    EXPECT_EQ(host.game.Stage(), "Loaded") << "the load script runs after the load";
}

TEST_F(SlotClickTest, AnEmptySlotLoadsNothingAndAFailedSaveKeepsTheOldSlot)
{
    host.game.AddMoney(77);
    // Slot 4 has no file: the click still plays its sound, but nothing loads and the money stays
    // at 77.
    RefPtr<Load> load = OpenAndClick(new Load(), 4);
    EXPECT_EQ(host.sounds, std::vector<std::string>{"click"});
    EXPECT_TRUE(manager.IsOpen(load.Get())) << "nothing to load: the list stays";
    EXPECT_EQ(host.game.Money(), 77);
    load->Dismiss(manager);
    manager.ApplyRemovals();

    std::string old = slots.SaveBytes("Old");
    slots.Write(1, old);
    // A folder where the temporary file would go makes the write fail.
    std::filesystem::create_directories(slots.folder.Path() / "Save/File01.Dat.tmp/x");
    // The old file must survive the failed write of its replacement.
    RefPtr<Load> save = OpenAndClick(new Save(), 1);
    EXPECT_TRUE(manager.IsOpen(save.Get())) << "a failed save leaves the list open";
    std::string stage;
    ASSERT_TRUE(SlotHeaderReader::ReadStage("Save/File01.Dat", stage));
    EXPECT_EQ(stage, "Old");
}

TEST_F(SlotClickTest, ClicksAndHoverUseTheSameRowsAndTheTopMarginIsNoRow)
{
    RefPtr<Load> window(new Load());
    manager.AddWindow(window.Get());
    window->ApplyDefinition(manager);
    manager.DrawAll(host.device, host.mouse);
    // The list starts at (16, 24); the first cell 4 pixels below its top.
    EXPECT_EQ(window->RowAt(50, 26), -1) << "top margin";
    EXPECT_EQ(window->RowAt(50, 28), 0);
    EXPECT_EQ(window->RowAt(50, 48), 1);
    window->Area(0)->ScrollBy(15);
    // Scrolled by 15, y 33 lies 5 pixels below the first cell, which is content offset 20, and the
    // case expects that to be row 1.
    EXPECT_EQ(window->RowAt(50, 28), 0) << "scrolled 15: row 0 still shows its last 9 pixels";
    EXPECT_EQ(window->RowAt(50, 33), 1);
    // Each probe checks that the hover rectangle and RowAt agree: a hover exists exactly where a
    // row is found, and it contains the probed point.
    for (int py : {26, 28, 33, 60, 140}) {
        Rect hover;
        window->GetHoverRect(hover, manager, 50, py);
        int row = window->RowAt(50, py);
        EXPECT_EQ(hover.Width() > 0, row >= 0) << py;
        if (row >= 0) {
            EXPECT_TRUE(hover.Contains(50, py)) << py;
        }
    }
}

} // namespace
} // namespace vorn2
