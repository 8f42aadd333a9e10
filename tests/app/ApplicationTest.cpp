/*
 * Tests the application end to end on a null graphics device, a fake main window and a timer that
 * reads a global the tests advance by hand. StartedApplicationTest runs the start sequence: timer,
 * private runtime folder, game folder, Application, null system, image loader, LoadSystem, then
 * Init. Its TearDown puts the process-wide settings back. ApplicationTest starts the least game,
 * and SampleGameApplicationTest starts a copy of the sample game. ProbeWindow and FakeWindow write
 * what the application asks of them into lists that the tests compare. LoadSystemTest and the
 * plain TESTs build their own objects to check loading, start-up failures, the mouse record
 * builder, the size limiter and the instance guard.
 */
#include "app/Application.h"
#include "app/GameStartup.h"
#include "app/MainWindow.h"
#include "base/Text.h"
#include "graphics/Canvas.h"
#include "graphics/Texture.h"
#include "platform/Clock.h"
#include "platform/DataPath.h"
#include "platform/Random.h"
#include "support/FakeImages.h"
#include "support/NullGraphics.h"
#include "support/StartupData.h"
#include "support/TempFolder.h"
#include "ui/FieldWindow.h"
#include "ui/Help.h"
#include "ui/messages/Powered.h"
#include "ui/messages/Tutorial.h"
#include "xml/XmlNode.h"
#include "xml/XmlNodeList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace vorn2 {
namespace {

// The millisecond count the timer source returns. It is a namespace-level global, so the
// capture-less lambda given to SetTimerSource can read it. Start sets it to 5000 and tests add to
// it before each Tick, so frame timing depends only on those additions.
uint32_t fakeNow = 0;

// Outer rectangle and desktop size are fixed, and the cursor and minimised state are set by the
// tests. Calls that would change the real window are recorded as text in calls, and WaitForInput
// only records its milliseconds in waits, so a Tick that would wait returns at once.
class FakeWindow : public MainWindow {
public:
    void* NativeHandle() const override { return nullptr; }
    bool IsMinimised() const override { return minimised; }
    // Tests depend on these numbers: "LeaveFullscreen 10 20 660 520" in the key test, and the
    // config's x of 10 and width of 660 after Init.
    void GetOuterRect(int& x, int& y, int& width, int& height) const override
    {
        x = 10;
        y = 20;
        width = 660;
        height = 520;
    }
    void GetDesktopSize(int& width, int& height) const override
    {
        // The desktop size; the full-screen test checks that the device takes the size passed to
        // OnSize instead.
        width = 1280;
        height = 1024;
    }
    void GetCursorPosition(int& x, int& y) const override
    {
        x = cursorX;
        y = cursorY;
    }
    void EnterFullscreen() override { calls.push_back("EnterFullscreen"); }
    void LeaveFullscreen(int x, int y, int width, int height) override
    {
        calls.push_back("LeaveFullscreen " + std::to_string(x) + " " + std::to_string(y) + " " +
                        std::to_string(width) + " " + std::to_string(height));
    }
    void Restore() override { calls.push_back("Restore"); }
    void SetOuterSize(int width, int height) override
    {
        // Recorded as "SetOuterSize w h"; a failed reset for lack of memory is expected to shrink
        // the window to 320 x 240 this way.
        calls.push_back("SetOuterSize " + std::to_string(width) + " " + std::to_string(height));
    }
    void RaiseToFront() override { calls.push_back("RaiseToFront"); }
    void PostRefresh() override { calls.push_back("PostRefresh"); }
    void PostRightDoubleClick() override { calls.push_back("PostRightDoubleClick"); }
    // Only records the wait, so a test sees how long Tick would have slept, for example 1 when 19
    // of the 20 frame milliseconds have passed.
    void WaitForInput(int milliseconds) override { waits.push_back(milliseconds); }

    bool minimised = false;
    int cursorX = 0;
    int cursorY = 0;
    std::vector<std::string> calls;
    std::vector<int> waits;
};

// Compares the raw bytes, so two matrices count as equal only when every float has the same bit
// pattern. This suits checking that a transform came back exactly as it was.
bool SameMatrix(const GfxMatrix& a, const GfxMatrix& b)
{
    return std::memcmp(a.m, b.m, sizeof a.m) == 0;
}

// Keeps the single-instance lock and settings socket of test applications
// away from a game the user may be running.
void UsePrivateRuntimeFolder(const tests::TempFolder& folder)
{
    // A folder named "run" inside the test's temporary folder, so each test gets its own lock and
    // socket path.
    std::filesystem::path run = folder.Path() / "run";
    std::filesystem::create_directories(run);
    // Owner-only access. The InstanceGuardTest below shows that a runtime folder others may also
    // use is refused: both guards then count as first and nothing is created in it.
    std::filesystem::permissions(run, std::filesystem::perms::owner_all);
    // Overwrites the variable for the whole process; it is not put back afterwards.
    setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
}

// The least System.xml that starts. Its Display backcolor is the clear colour the render test
// expects, 0xFF123456, and the window element comes from the test support.
const std::string MinimalSystem = std::string("<System name='Test Game'><Display backcolor='0xFF123456'/>") +
                                  tests::WindowSystemElement() + "</System>";


// A screen-sized window in front of all others that writes what the
// application asks of the windows into a trace.
class ProbeWindow : public BaseWindow {
public:
    // Sizes and layer are set in the constructor. closable is off; SetMode is still expected to
    // close it (see the mode test).
    explicit ProbeWindow(std::vector<std::string>& trace) : trace(trace)
    {
        width = 640;
        height = 480;
        layer = 10;
        closable = false;
    }
    HRESULT Draw(Canvas&, WindowManager&) override
    {
        trace.emplace_back("window draw");
        return S_OK;
    }
    // Records the code, then lets BaseWindow do its own handling. Code 3 is what the tests look
    // for when window textures are released.
    HRESULT Notify(GfxDevice* target, WindowManager& manager, int code) override
    {
        trace.push_back("window notify " + std::to_string(code));
        return BaseWindow::Notify(target, manager, code);
    }
    // Claims every mouse event, which is why OnMouse returns true in the mouse test.
    bool OnMouse(WindowManager&, MouseEvent&) override
    {
        trace.emplace_back("window mouse");
        return true;
    }

    // A reference into the fixture's trace, so the window writes straight into the vector the test
    // reads.
    std::vector<std::string>& trace;
};

// An application initialised on the game in its folder, on the null
// graphics device (pictures stand in as blank textures of their sizes), a
// fake window and a fake timer.
class StartedApplicationTest : public ::testing::Test {
protected:
    // The order matters. The timer and fake clock come first, so the application starts at 5000.
    // The runtime folder is set before the Application, whose instance guard uses it. The game
    // folder is set before LoadSystem resolves "System/System.xml". The null system is installed
    // on the application's D3D and the image loader on the hub before anything loads. A failed
    // ASSERT here returns from Start with a fatal failure, and gtest then skips the test body.
    void Start()
    {
        fakeNow = 5000;
        SetTimerSource([] { return fakeNow; });
        UsePrivateRuntimeFolder(folder);
        SetGameFolder(folder.Path());
        app = std::make_unique<Application>();
        system = tests::UseNullSystem(app->GetD3D());
        GetResourceHub()->Images().SetLoader(images.Loader());
        ASSERT_TRUE(app->LoadSystem("System/System.xml"));
        ASSERT_EQ(app->Init(&window), S_OK);
        // The device Init created on the null system. It is null until Init succeeds.
        device = system->LastDevice();
    }
    // The application is destroyed while the fake timer and game folder are still in place. Only
    // after that do the process-wide timer and game folder go back to their defaults for the next
    // test.
    void TearDown() override
    {
        app.reset();
        SetTimerSource(nullptr);
        SetGameFolder(".");
    }

    tests::TempFolder folder;
    tests::FakeImages images;
    // Collects the texts of message boxes instead of showing them, in the "caption|text" form,
    // CP932-encoded.
    tests::MessageBoxCatcher boxes;
    FakeWindow window;
    std::unique_ptr<Application> app;
    NullGfxSystem* system = nullptr;
    NullGfxDevice* device = nullptr;
};

// On the least game that starts.
class ApplicationTest : public StartedApplicationTest {
protected:
    // System.xml and the start-up data files must exist in the folder before Start loads them.
    void SetUp() override
    {
        folder.Write("System/System.xml", MinimalSystem);
        tests::WriteStartupData(folder);
        Start();
    }
    // Exact match against a whole trace entry, not a substring.
    bool Traced(const std::string& call) const { return std::find(trace.begin(), trace.end(), call) != trace.end(); }
    // Each call makes a new probe and replaces the one held in probe. The probe writes into the
    // shared trace, so tests clear trace after adding one.
    ProbeWindow* AddProbe()
    {
        probe = new ProbeWindow(trace);
        GetWindowManager()->AddWindow(probe.Get());
        return probe.Get();
    }

    std::vector<std::string> trace;
    RefPtr<ProbeWindow> probe;
};

// The canvas reads the hub loaded by this application. The cursor plane of the loaded system is
// found with x 1 and width 32. Once the application is gone, the global lookup gives null.
TEST_F(ApplicationTest, CanvasDrawsFromTheLoadedHubWhileTheApplicationLives)
{
    CanvasResources* resources = GetCanvasResources();
    ASSERT_NE(resources, nullptr);
    TexRect cursor = resources->FindSystemPlane("cursor");
    EXPECT_EQ(cursor.x, 1);
    EXPECT_EQ(cursor.w, 32);
    EXPECT_TRUE(cursor.texture);
    app.reset();
    EXPECT_EQ(GetCanvasResources(), nullptr);
}

// Each step adds advance to the clock and ticks once. A tick that starts a frame presents once and
// returns 0; one that does not start a frame returns 1 and waits 20 minus the whole milliseconds
// since the last start. Trace: 0 draws; 19 waits 1; 25 draws and the battle reaches 20; 30 waits
// 15; 50 is 25 after the start at 25, so it draws and becomes the new start (not 45); 69 waits 1.
TEST_F(ApplicationTest, FramesStartAtMostEveryTwentyMillisecondsOfGameTime)
{
    struct Step {
        uint32_t advance; // timer milliseconds before the tick
        bool drawn;
        int wait; // -1: no wait
        double battleTime; // the battle steps only in frames that start
    };
    const Step steps[] = {
        {0, true, -1, 0},   // the first tick draws at once
        {19, false, 1, 0},  // 20 minus the whole milliseconds elapsed
        {0, false, 1, 0},
        {6, true, -1, 20},  // 25 ms after the last start
        {5, false, 15, 20},
        {20, true, -1, 40}, // the next start is the real time, not the previous start plus 20
        {19, false, 1, 40},
    };
    // Mode 1 so the battle runs and its time can be checked against the frames.
    app->SetMode(1);
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        fakeNow += steps[i].advance;
        int presents = device->PresentCount();
        window.waits.clear();
        trace.clear();
        int result = app->Tick();
        EXPECT_EQ(device->PresentCount() - presents, steps[i].drawn ? 1 : 0);
        EXPECT_EQ(result, steps[i].drawn ? 0 : 1);
        // The battle gains 20 per frame that starts, whatever the real gap between starts (25 ms
        // here).
        EXPECT_EQ(GetBattle()->Time(), steps[i].battleTime);
        if (steps[i].wait < 0)
            EXPECT_TRUE(window.waits.empty());
        else
            EXPECT_EQ(window.waits, std::vector<int>{steps[i].wait});
    }
    // Relative to the first tick at 5000: frames started at 0, 25 and 50.
    EXPECT_DOUBLE_EQ(app->LastFrameTime(), 50.0); // frames started at 0, 25 and 50
}

// Two rounds with a large jump of the clock. First the application is made inactive; then it is
// active but the window reports minimised. In both rounds Tick returns 1, waits 200, presents
// nothing, and game time does not move. Back in an active, shown window, 30 ms later game time has
// grown by exactly 30, so none of the 200000 skipped milliseconds count.
TEST_F(ApplicationTest, GameTimeStandsStillWhileInactiveOrMinimised)
{
    app->Tick();
    double before = GameTime().Milliseconds();
    const bool minimisedStates[] = {false, true};
    for (bool minimised : minimisedStates) {
        window.minimised = minimised;
        app->Activate(minimised); // inactive, or active but minimised
        window.waits.clear();
        int presents = device->PresentCount();
        fakeNow += 100000;
        EXPECT_EQ(app->Tick(), 1);
        EXPECT_EQ(window.waits, std::vector<int>{200});
        EXPECT_EQ(device->PresentCount(), presents);
        EXPECT_DOUBLE_EQ(GameTime().Milliseconds(), before);
    }
    window.minimised = false;
    app->Activate(true);
    fakeNow += 30;
    EXPECT_EQ(app->Tick(), 0);
    EXPECT_DOUBLE_EQ(GameTime().Milliseconds(), before + 30);
}

// With the device lost, Tick returns a negative value, presents nothing and leaves the world map's
// marker where it stood. Windows still get notification 3. Once the device reports NotReset, the
// next tick presents again.
TEST_F(ApplicationTest, LostDeviceSkipsTheWholeFrame)
{
    app->SetMode(0);
    AddProbe();
    WorldMap& world = *GetWorldMap();
    // A line from A to B and a move to B give the world map something a tick would change.
    ASSERT_TRUE(world.AddLine("A", "B"));
    ASSERT_TRUE(world.SetLocation("A"));
    ASSERT_TRUE(world.MoveTo("B"));
    device->SetDeviceState(GfxDeviceState::Lost);
    trace.clear();
    int presents = device->PresentCount();
    fakeNow += 40;
    EXPECT_LT(app->Tick(), 0);
    EXPECT_EQ(device->PresentCount(), presents);
    // The marker x where the move left it; a world map tick would have changed it.
    EXPECT_EQ(world.MarkerPosition().x, 50.0f) << "the world map did not tick";
    EXPECT_TRUE(Traced("window notify 3")); // window textures released
    device->SetDeviceState(GfxDeviceState::NotReset);
    fakeNow += 20;
    EXPECT_EQ(app->Tick(), 0);
    EXPECT_EQ(device->PresentCount(), presents + 1);
}

// For each mode, including -1, dirty state is built up first: a probe window, battle blackout, a
// camera shake, a transient flag and a world map line. SetMode must clear all of these. The field
// window "none" exists only for modes 0 and above and is bound to that mode. The battle's control
// is enabled only in mode 1. Exactly the mode's m_ flag is set.
TEST_F(ApplicationTest, SetModeResetsInOrderAndSetsTheModeFlag)
{
    struct Case {
        int mode;
        const char* flag; // null: none
    };
    const Case cases[] = {{0, "m_world"}, {1, "m_battle"}, {2, "m_event"}, {-1, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ProbeWindow* open = AddProbe();
        trace.clear();
        GetBattle()->SetBlackout();
        app->GetDisplayObject().Shake(4.0f, 1000.0);
        GetGameData()->SetFlag("passing", true);
        ASSERT_TRUE(GetWorldMap()->AddLine("A", "B"));
        ASSERT_TRUE(app->SetMode(c.mode));
        EXPECT_TRUE(GetWorldMap()->Lines().empty()) << "the world map was reset";
        EXPECT_FALSE(GetGameData()->TestFlag("passing")) << "transient flags cleared";
        EXPECT_FALSE(GetWindowManager()->IsOpen(open)) << "windows closed";
        auto* field = dynamic_cast<FieldWindow*>(GetWindowManager()->FindWindow("none"));
        EXPECT_EQ(field != nullptr, c.mode >= 0);
        if (field) {
            EXPECT_EQ(field->BoundMode(), c.mode);
        }
        // The battle was cleared, then told the mode: its control is on in mode 1 only.
        EXPECT_FALSE(GetBattle()->Control().IsBlackout());
        EXPECT_EQ(GetBattle()->Control().IsEnabled(), c.mode == 1);
        EXPECT_EQ(app->Mode(), c.mode);
        EXPECT_EQ(app->GetDisplayObject().GetShake(), 0.0f); // transitions cleared
        // Each mode flag is checked, then cleared, so the next case sees only what its own SetMode
        // sets.
        for (const char* flag : {"m_world", "m_battle", "m_event"}) {
            EXPECT_EQ(GetGameData()->TestFlag(flag), c.flag && std::string(flag) == c.flag) << flag;
            GetGameData()->SetFlag(flag, false);
        }
        trace.clear();
        // Setting the mode already set gives false and draws or notifies no window.
        EXPECT_FALSE(app->SetMode(c.mode));
        EXPECT_TRUE(trace.empty());
    }
}

// Two lands of different sizes: the world land is saved from a 10 x 4 flat and loaded into the
// world map, then the battle land is rebuilt as 2 x 1. In mode 0 the camera takes the world land's
// bounds. Any other mode resets the battle land to no triangles and takes its bounds.
TEST_F(ApplicationTest, ModeChangeBoundsTheCameraByTheActiveLand)
{
    ASSERT_EQ(GetBattleLand()->CreateFlat(10, 4, 48, 48), S_OK);
    ASSERT_EQ(GetBattleLand()->Save("Land/World.lnd"), S_OK);
    ASSERT_EQ(GetWorldMap()->GetLand().Load("Land/World.lnd"), S_OK);
    ASSERT_EQ(GetBattleLand()->CreateFlat(2, 1, 48, 48), S_OK);
    app->SetMode(0);
    EXPECT_EQ(app->GetDisplayObject().Bounds().right, 504.0f);
    EXPECT_EQ(&app->GetActiveLand(), &GetWorldMap()->GetLand());
    // Every mode change resets the battle land; the camera takes its bounds.
    app->SetMode(-1);
    EXPECT_EQ(GetBattleLand()->TriangleCount(), 0);
    EXPECT_EQ(app->GetDisplayObject().Bounds().right, GetBattleLand()->Bounds().right);
    EXPECT_EQ(&app->GetActiveLand(), static_cast<LandScape*>(GetBattleLand()));
}

// The active land is the battle's in every mode but the world map, event
// scenes and the start included, so a message's view turns the camera there.
TEST_F(ApplicationTest, AMessageViewTurnsTheCameraInEveryMode)
{
    ASSERT_EQ(GetBattleLand()->CreateFlat(10, 4, 48, 48), S_OK);
    XmlNode message;
    ASSERT_EQ(message.LoadXml("<Msg msg='Look' view='96/48/5'/>"), S_OK);
    for (int mode : {-1, 2, 1, 0}) {
        SCOPED_TRACE(mode);
        app->SetMode(mode);
        ASSERT_TRUE(GetWindowManager()->ShowSelectMsg(nullptr, message));
        const Display& display = app->GetDisplayObject();
        EXPECT_EQ(display.FocusCount(), 1);
        EXPECT_EQ(display.Focus().x, 96.0f);
        EXPECT_EQ(display.Focus().y, 48.0f);
        EXPECT_EQ(display.Focus().z, 5.0f) << "on flat ground";
    }
}

// Render must move the view by the shake offset, draw the scene with an identity world transform,
// and restore world, view and projection byte for byte afterwards. The offsets come from the same
// seeded random sequence. Each draw is scaled from 0..32767 into -amplitude/2..+amplitude/2; for
// amplitude 8, a draw of 0 gives -4 and 32767 gives +4.
TEST_F(ApplicationTest, RenderFoldsShakeAndTargetIntoViewAndRestoresTransforms)
{
    app->SetMode(1);
    Display& display = app->GetDisplayObject();
    display.SetTarget(30.0f, 40.0f, 0.0f);
    GfxMatrix worldBefore = device->GetTransform(GfxTransform::World);
    GfxMatrix viewBefore = device->GetTransform(GfxTransform::View);
    GfxMatrix projectionBefore = device->GetTransform(GfxTransform::Projection);

    const float amplitude = 8.0f;
    SeedRandom(1234);
    // Drawn in z, y, x order; the test expects Render to consume the sequence in that order.
    float z = static_cast<float>(Random()) * amplitude / 32767.0f - amplitude / 2.0f;
    float y = static_cast<float>(Random()) * amplitude / 32767.0f - amplitude / 2.0f;
    float x = static_cast<float>(Random()) * amplitude / 32767.0f - amplitude / 2.0f;
    // Reseeding makes Shake and Render see the same numbers the test just drew.
    SeedRandom(1234);
    display.Shake(amplitude, 1000.0);

    // What the scene is drawn with, seen by the battle's effects.
    struct SceneEffects : NullEffectSystem {
        void Draw(Display& shown) override
        {
            view = shown.Device()->GetTransform(GfxTransform::View);
            world = shown.Device()->GetTransform(GfxTransform::World);
        }
        GfxMatrix view;
        GfxMatrix world;
    } effects;
    GetBattle()->SetEffects(&effects);
    ASSERT_EQ(app->Render(), S_OK);
    // Detached at once because effects is a local of this test.
    GetBattle()->SetEffects(nullptr);
    const GfxMatrix viewDuringScene = effects.view;
    const GfxMatrix worldDuringScene = effects.world;

    // World, then the shake translation, then the view that was set before Render.
    Matrix expectedView = ToMatrix(worldBefore) * Matrix::Translation(x, y, z) * ToMatrix(viewBefore);
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            EXPECT_NEAR(viewDuringScene.m[row][col], expectedView.m[row][col], 1e-4) << row << col;
            EXPECT_EQ(worldDuringScene.m[row][col], row == col ? 1.0f : 0.0f);
        }
    EXPECT_TRUE(SameMatrix(device->GetTransform(GfxTransform::World), worldBefore));
    EXPECT_TRUE(SameMatrix(device->GetTransform(GfxTransform::View), viewBefore));
    EXPECT_TRUE(SameMatrix(device->GetTransform(GfxTransform::Projection), projectionBefore));
    ASSERT_FALSE(device->Clears().empty());
    // The clear colour is the backcolor of MinimalSystem.
    EXPECT_EQ(device->Clears().back().argb, 0xFF123456u);
}

// In every mode the probe window is drawn exactly once. The battle draws only in modes 1 and 2,
// which shows as a black clear because the battle is in blackout. After each Render the world
// transform is unchanged and the device is out of the scene.
TEST_F(ApplicationTest, RenderDrawsTheSceneOfTheModeAndAlwaysTheWindows)
{
    struct Case {
        int mode;
        bool battle; // the battle draws (in blackout: a black clear)
    };
    const Case cases[] = {{-1, false}, {0, false}, {1, true}, {2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        app->SetMode(c.mode);
        GetBattle()->SetBlackout();
        AddProbe();
        trace.clear();
        device->ClearRecords();
        GfxMatrix worldBefore = device->GetTransform(GfxTransform::World);
        app->GetDisplayObject().Shake(0.0f, 1000.0); // no amplitude: nothing to fold
        ASSERT_EQ(app->Render(), S_OK);
        EXPECT_EQ(trace, std::vector<std::string>{"window draw"});
        const auto& clears = device->Clears();
        EXPECT_EQ(std::any_of(clears.begin(), clears.end(),
                              [](const NullGfxClear& clear) { return clear.argb == 0xFF000000u; }),
                  c.battle);
        EXPECT_TRUE(SameMatrix(device->GetTransform(GfxTransform::World), worldBefore));
        EXPECT_FALSE(device->InScene());
    }
}

// Each case sets mode, drag state and window size, presses one key, and compares the result:
// whether it was handled, Tab changing the battle's fast state, the bound file's flag, probe
// notifications, window calls and the quit request. Key 65 is bound to an event file that sets
// keya. Tab (9) reaches the battle only in mode 1. Space and Esc go to the windows. F2 (113) and
// F5 (116) are program keys, and a repeated press of a bound key or F2 is passed on or ignored.
TEST_F(ApplicationTest, KeysGoToBindingsThenBattleThenWindowsThenProgramKeys)
{
    struct Case {
        const char* name;
        int mode;
        bool dragging;
        bool fullscreen;
        int key;
        bool repeat;
        bool handled;
        std::vector<std::string> expectedTrace;
        std::vector<std::string> expectedWindowCalls;
        bool quits;
    };
    const Case cases[] = {
        {"bound key runs its event file", 1, false, false, 65, false, true, {}, {}, false},
        {"bound key on repeat goes on to the next consumers", 1, false, false, 65, true, false, {}, {}, false},
        {"while dragging nothing gets the key", 1, true, false, 65, false, false, {}, {}, false},
        {"battle before windows in mode 1", 1, false, false, 9, false, true, {}, {}, false},
        {"no battle outside mode 1", 2, false, false, 9, false, false, {}, {}, false},
        {"space goes to the windows", 0, false, false, 32, false, true, {}, {}, false},
        {"escape in a window ends the program", 0, false, false, 27, false, true, {}, {}, true},
        {"escape in full screen leaves it", 0, false, true, 27, false, true, {}, {"LeaveFullscreen 10 20 660 520"},
         false},
        {"F2 enters full screen", 0, false, false, 113, false, true, {}, {"EnterFullscreen"}, false},
        {"F2 repeating does nothing", 0, false, false, 113, true, false, {}, {}, false},
        {"F5 releases resources and activates", 0, false, false, 116, false, true, {"window notify 3"}, {}, false},
        {"other keys are not handled", 0, false, false, 80, false, false, {}, {}, false},
    };
    // The bound script only sets the flag keya, so the flag shows whether the binding ran.
    folder.Write("Event/KeyA.xml", "<Event flg='keya'/>");
    XmlNode binding;
    ASSERT_EQ(binding.LoadXml("<Event key='65' path='Event/KeyA.xml'/>"), S_OK);
    ASSERT_TRUE(app->GetKeyEvents().ReadEvent(binding));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->SetMode(c.mode);
        app->Mouse().dragging = c.dragging;
        // Entering or leaving full screen through OnSize sets the state each case needs; the
        // ASSERT confirms it.
        if (c.fullscreen)
            app->OnSize(WindowSizeKind::Fullscreen, 1280, 1024);
        else
            app->OnSize(WindowSizeKind::Restored, 640, 480);
        ASSERT_EQ(app->IsFullscreen(), c.fullscreen);
        AddProbe();
        trace.clear();
        window.calls.clear();
        // Reset per case, so the checks compare against this case's state before the key.
        GetGameData()->SetFlag("keya", false);
        const bool fastBefore = GetBattle()->Control().IsFast();
        EXPECT_EQ(app->OnKeyDown(c.key, c.repeat), c.handled);
        // A change in fast state, not its value, shows that Tab reached the battle.
        EXPECT_EQ(GetBattle()->Control().IsFast() != fastBefore, c.mode == 1 && c.key == 9) << "Tab reached the battle";
        EXPECT_EQ(GetGameData()->TestFlag("keya"), c.key == 65 && c.handled) << "the bound file ran";
        EXPECT_EQ(trace, c.expectedTrace);
        EXPECT_EQ(window.calls, c.expectedWindowCalls);
        EXPECT_EQ(app->QuitRequested(), c.quits);
        if (c.quits)
            break;
    }
}

// After a System.xml with windowlock='1' is loaded into the running application, F2 is not handled
// and leaves the window alone. Esc still ends the program.
TEST_F(ApplicationTest, LockedWindowNeverChangesItsMode)
{
    folder.Write("System/System.xml", "<System name='Locked' windowlock='1'/>");
    ASSERT_TRUE(app->LoadSystem("System/System.xml"));
    window.calls.clear();
    EXPECT_FALSE(app->OnKeyDown(113, false));
    EXPECT_TRUE(window.calls.empty());
    EXPECT_TRUE(app->OnKeyDown(27, false));
    EXPECT_TRUE(app->QuitRequested());
}

// OnSize sets the viewport and the windowed flag from the size it is given. Minimising makes the
// application inactive. Then single reset failures are injected. A lack of main or video memory
// shrinks the window to 320 x 240 and shows the matching message box. Any other failure only
// writes a line to stderr.
TEST_F(ApplicationTest, SizeChangesResetTheDevice)
{
    // Full screen takes the size of the screen the window covers now, not
    // the desktop the game started on (1280 x 1024).
    app->OnSize(WindowSizeKind::Fullscreen, 1920, 1080);
    EXPECT_TRUE(app->IsFullscreen());
    EXPECT_EQ(device->GetViewport().width, 1920u);
    EXPECT_EQ(device->GetViewport().height, 1080u);
    EXPECT_FALSE(device->GetPresentParams().windowed);
    app->OnSize(WindowSizeKind::Restored, 800, 600);
    EXPECT_FALSE(app->IsFullscreen());
    EXPECT_EQ(device->GetViewport().width, 800u);
    app->OnSize(WindowSizeKind::Minimised, 0, 0);
    EXPECT_FALSE(app->IsActive());

    struct Case {
        GfxStatus failure;
        const char* text;
    };
    const Case cases[] = {{GfxStatus::OutOfMemory, "メインメモリが不足しています"},
                          {GfxStatus::OutOfVideoMemory, "ビデオメモリが不足しています"}};
    for (const Case& c : cases) {
        boxes.boxes.clear();
        window.calls.clear();
        // Only the next reset fails, with the given status.
        device->FailResets(1, c.failure);
        app->OnSize(WindowSizeKind::Restored, 1000, 700);
        EXPECT_EQ(window.calls, std::vector<std::string>{"SetOuterSize 320 240"});
        // MessageBoxCatcher's form: the caption, a bar, then the text, all converted to CP932.
        EXPECT_EQ(boxes.boxes, std::vector<std::string>{Utf8ToCp932(std::string("メッセージ|") + c.text)});
    }

    // Any other failure is not dropped silently either.
    boxes.boxes.clear();
    window.calls.clear();
    device->FailResets(1, GfxStatus::Failed);
    // gtest's internal stderr capture.
    testing::internal::CaptureStderr();
    app->OnSize(WindowSizeKind::Restored, 1000, 700);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("could not be reset to 1000 x 700"), std::string::npos) << said;
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_TRUE(window.calls.empty());
}

// A maximised window stays windowed at the new size. The camera distance is the height times scale
// times zoom, and the projection's x scale is the y scale times height over width. For example,
// m[1][1] of 1 gives 1 × 900 / 1600 = 0.5625. Activate restores the window only when it reports
// minimised.
TEST_F(ApplicationTest, WindowMaximisedByTheWindowManagerStaysAWindow)
{
    app->OnSize(WindowSizeKind::Maximised, 1600, 900);
    EXPECT_FALSE(app->IsFullscreen());
    EXPECT_TRUE(device->GetPresentParams().windowed);
    EXPECT_EQ(device->GetViewport().width, 1600u);
    EXPECT_EQ(device->GetViewport().height, 900u);
    // The camera follows the new size: its distance from the height, the
    // projection's aspect from both.
    const Display& display = app->GetDisplayObject();
    EXPECT_FLOAT_EQ(display.Distance(), 900.0f * display.Scale() * display.Zoom());
    EXPECT_FLOAT_EQ(display.Projection().m[0][0], display.Projection().m[1][1] * 900.0f / 1600.0f);

    // Getting the focus back leaves a maximised window as it is; only a
    // minimised one is restored.
    window.calls.clear();
    app->Activate(true);
    EXPECT_TRUE(window.calls.empty());
    window.minimised = true;
    app->Activate(true);
    EXPECT_EQ(window.calls, std::vector<std::string>{"Restore"});
    window.minimised = false;

    // Esc in a window ends the program.
    EXPECT_TRUE(app->OnKeyDown(27, false));
    EXPECT_TRUE(app->QuitRequested());
}

// Settings arrive as a kind and a 32-bit value. The camera scale is stored in the config, and the
// display takes the reciprocal as its base zoom (2 gives 0.5) but refuses -1. NaN and infinity are
// handled (true) but not stored for scale or pixel adjust. Volumes and the window skin are stored
// and applied. The kinds 2, 4, 9 and 0 are answered true without touching any window. BringToFront
// raises the window.
TEST_F(ApplicationTest, SettingsMessagesChangeTheRunningGame)
{
    // Carries a float in the uint32_t value by copying its bytes, as a sender of these messages
    // does.
    auto bits = [](float value) {
        uint32_t result;
        std::memcpy(&result, &value, sizeof result);
        return result;
    };
    Config& config = app->GetConfig();
    Display& display = app->GetDisplayObject();
    AddProbe();

    trace.clear();
    EXPECT_TRUE(app->HandleSettingsMessage(SettingsKind::CameraScale, bits(2.0f)));
    EXPECT_FLOAT_EQ(config.scale, 2.0f);
    EXPECT_FLOAT_EQ(display.BaseZoom(), 0.5f);

    EXPECT_TRUE(app->HandleSettingsMessage(SettingsKind::CameraScale, bits(-1.0f))); // stored, refused by the display
    EXPECT_FLOAT_EQ(config.scale, -1.0f);
    EXPECT_FLOAT_EQ(display.BaseZoom(), 0.5f);

    const float notFinite[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
    for (float value : notFinite) {
        EXPECT_TRUE(app->HandleSettingsMessage(SettingsKind::CameraScale, bits(value)));
        EXPECT_FLOAT_EQ(config.scale, -1.0f);
        EXPECT_TRUE(app->HandleSettingsMessage(SettingsKind::PixelAdjust, bits(value)));
        EXPECT_FLOAT_EQ(config.adjust, 0.0f);
        EXPECT_FLOAT_EQ(PixelAdjust(), 0.0f);
    }

    trace.clear();
    // A negative volume sent as its 32-bit pattern; the config reads it back as -1500.
    EXPECT_TRUE(app->HandleSettingsMessage(SettingsKind::MusicVolume, static_cast<uint32_t>(-1500)));
    EXPECT_TRUE(app->HandleSettingsMessage(SettingsKind::SoundVolume, 0));
    EXPECT_TRUE(app->HandleSettingsMessage(SettingsKind::SoundVolume, 0)); // the test sound plays even unchanged
    EXPECT_TRUE(app->HandleSettingsMessage(SettingsKind::WindowSkin, 3));
    EXPECT_EQ(config.bgmVol, -1500);
    EXPECT_EQ(config.texno, 3);
    EXPECT_EQ(app->GetBgm().PathVolume(), -1500);
    EXPECT_EQ(GetSoundEffects()->Volume(), 0);
    // The skin change notifies the windows with code 3 and then redraws them.
    EXPECT_EQ(trace, (std::vector<std::string>{"window notify 3", "window draw"})); // new skin, then a redraw

    trace.clear();
    EXPECT_TRUE(app->HandleSettingsMessage(SettingsKind::PixelAdjust, bits(0.5f)));
    EXPECT_FLOAT_EQ(config.adjust, 0.5f);
    EXPECT_FLOAT_EQ(PixelAdjust(), 0.5f);
    // Pixel adjust is process-wide; changing it also notifies the windows.
    EXPECT_TRUE(Traced("window notify 3"));

    trace.clear();
    window.calls.clear();
    for (uint32_t kind : {2u, 4u, 9u, 0u})
        EXPECT_TRUE(app->HandleSettingsMessage(kind, 7));
    EXPECT_TRUE(trace.empty());
    EXPECT_TRUE(app->HandleSettingsMessage(SettingsKind::BringToFront, 1));
    EXPECT_EQ(window.calls, std::vector<std::string>{"RaiseToFront"});
    // Puts the process-wide pixel adjust back so later tests start from 0.
    SetPixelAdjust(0.0f);
}

// Mouse messages become one record that the windows receive: type, cursor position from the
// window, and the ground point under the cursor. At 320, 240, the centre of the 640 x 480 screen,
// the ground point lies within 0.5 of the camera target. Moving to 330 keeps the previous position
// and ground point in the prev fields, and the ground x grows.
TEST_F(ApplicationTest, MouseMessagesBecomeOneRecordForTheWindows)
{
    window.cursorX = 320;
    window.cursorY = 240;
    AddProbe();
    trace.clear();
    EXPECT_TRUE(app->OnMouse(WindowMouseMessage::LeftDown, true, false, 0));
    EXPECT_EQ(trace, std::vector<std::string>{"window mouse"});
    const MouseEvent& mouse = app->Mouse();
    EXPECT_EQ(mouse.type, MouseEventType::LeftDown);
    EXPECT_EQ(mouse.x, 320);
    EXPECT_EQ(mouse.hwnd, &window);
    // The ground point is the land under the screen centre: the camera target.
    EXPECT_NEAR(mouse.ground.x, app->GetDisplayObject().Target().x, 0.5);
    EXPECT_NEAR(mouse.ground.y, app->GetDisplayObject().Target().y, 0.5);
    window.cursorX = 330;
    app->OnMouse(WindowMouseMessage::Move, true, false, 0);
    EXPECT_EQ(mouse.prevX, 320);
    EXPECT_EQ(mouse.x, 330);
    EXPECT_GT(mouse.ground.x - mouse.prevGround.x, 0.0f);
}

// The world map places the houses on the screen only when it draws, so one tick runs first. A
// click 40 pixels beyond the bottom right of house B starts no move. A click at its centre queues
// B and makes the window service report travelling.
TEST_F(ApplicationTest, AClickOnAHouseReachesTheWorldMapThroughTheFieldWindow)
{
    app->SetMode(0);
    WorldMap& world = *GetWorldMap();
    ASSERT_TRUE(world.AddLine("A", "B"));
    ASSERT_TRUE(world.SetLocation("A"));
    fakeNow += 20;
    app->Tick(); // the draw places the houses on the screen
    const Rect house = world.Houses().at("B").screen;
    ASSERT_GT(house.Width(), 0);
    ASSERT_GT(house.Height(), 0);

    window.cursorX = house.right + 40;
    window.cursorY = house.bottom + 40;
    app->OnMouse(WindowMouseMessage::LeftDown, true, false, 0);
    app->OnMouse(WindowMouseMessage::LeftUp, false, false, 0);
    WorldMapService& service = GetWindowManager()->Host().WorldMap();
    EXPECT_FALSE(world.IsMoving()) << "no house under the cursor";
    EXPECT_FALSE(service.IsTravelling());

    window.cursorX = (house.left + house.right) / 2;
    window.cursorY = (house.top + house.bottom) / 2;
    EXPECT_TRUE(app->OnMouse(WindowMouseMessage::LeftDown, true, false, 0));
    EXPECT_EQ(world.MoveQueue(), std::deque<std::string>{"B"});
    EXPECT_TRUE(service.IsTravelling()) << "windows see the marker on its way";
}

// The help window shows house B's name and text while the cursor is on it. After the cursor
// leaves, the help still shows 1000 ms later and is hidden 40 ms after that. So hiding happens
// only once more than a second has passed since the cursor left.
TEST_F(ApplicationTest, AHousesHelpNamesItAboveItsTextUntilTheCursorLeavesItForASecond)
{
    app->SetMode(0);
    WorldMap& world = *GetWorldMap();
    ASSERT_TRUE(world.AddLine("A", "B"));
    fakeNow += 20;
    app->Tick();
    const Rect house = world.Houses().at("B").screen;
    window.cursorX = (house.left + house.right) / 2;
    window.cursorY = (house.top + house.bottom) / 2;
    app->OnMouse(WindowMouseMessage::Move, false, false, 0);
    const Help* help = GetWindowManager()->GetHelpWindow();
    EXPECT_FALSE(help->hidden);
    EXPECT_EQ(help->title, "Beeford") << "the house's help is the heading";
    EXPECT_EQ(help->text, "A town of bees");

    window.cursorX = house.right + 40;
    window.cursorY = house.bottom + 40;
    app->OnMouse(WindowMouseMessage::Move, false, false, 0);
    fakeNow += 1000;
    app->Tick();
    EXPECT_FALSE(help->hidden) << "a second has not yet passed since the cursor left";
    fakeNow += 40;
    app->Tick();
    EXPECT_TRUE(help->hidden);
}

// Before Init, a key is not handled and does not quit. A settings message is answered true, but
// the sound volume stays 0. Tick and Render return 1. A close event is still handled and requests
// quitting.
TEST_F(ApplicationTest, EventsBeforeInitAreNotHandled)
{
    Application fresh; // takes the global pointer for its lifetime
    WindowEvent key;
    key.kind = WindowEventKind::Key;
    key.virtualKey = 27;
    EXPECT_FALSE(fresh.HandleEvent(key));
    EXPECT_FALSE(fresh.QuitRequested());
    EXPECT_TRUE(fresh.HandleSettingsMessage(SettingsKind::SoundVolume, 5));
    EXPECT_EQ(fresh.GetConfig().soundVol, 0);
    EXPECT_EQ(fresh.Tick(), 1);
    EXPECT_EQ(fresh.Render(), 1);
    WindowEvent close;
    close.kind = WindowEventKind::Close;
    EXPECT_TRUE(fresh.HandleEvent(close));
    EXPECT_TRUE(fresh.QuitRequested());
}

// A second InstanceGuard on another thread finds the first copy, and its broadcasts reach this
// application only while the main thread polls. The loop polls every millisecond until the sender
// is done. The plain bools written by the thread are read only after join, which orders them after
// the thread's writes. The window is raised once, and the scale and skin take the sent values.
TEST_F(ApplicationTest, SettingsChannelReachesTheFirstCopyOnly)
{
    auto bits = [](float value) {
        uint32_t result;
        std::memcpy(&result, &value, sizeof result);
        return result;
    };
    ASSERT_TRUE(app->GetInstanceGuard().IsFirst());
    window.calls.clear();
    // The sender waits for the running copy's answer, so it runs beside the
    // main loop's polling as a second program would.
    std::atomic<bool> done{false};
    bool secondIsFirst = true;
    bool delivered = false;
    std::thread other([&] {
        InstanceGuard second; // a later copy asks the first to come to the front
        secondIsFirst = second.IsFirst();
        BroadcastMessage sender;
        delivered = sender.Broadcast(SettingsKind::CameraScale, bits(3.0f)) &&
                    sender.Broadcast(SettingsKind::WindowSkin, 4);
        done = true;
    });
    while (!done) {
        app->GetInstanceGuard().Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    other.join();
    EXPECT_FALSE(secondIsFirst);
    EXPECT_TRUE(delivered);
    EXPECT_EQ(window.calls, std::vector<std::string>{"RaiseToFront"});
    EXPECT_FLOAT_EQ(app->GetConfig().scale, 3.0f);
    EXPECT_EQ(app->GetConfig().texno, 4);
}

// With a runtime folder others may also use, both guards count as first, a broadcast fails, and
// nothing is created in the folder.
TEST(InstanceGuardTest, UntrustedRuntimeFolderIsNotUsed)
{
    tests::TempFolder folder;
    // owner_all plus others_all.
    std::filesystem::permissions(folder.Path(), std::filesystem::perms::owner_all | std::filesystem::perms::others_all);
    setenv("XDG_RUNTIME_DIR", folder.Path().c_str(), 1);
    InstanceGuard first;
    InstanceGuard second;
    EXPECT_TRUE(first.IsFirst());
    EXPECT_TRUE(second.IsFirst());
    EXPECT_FALSE(BroadcastMessage().Broadcast(SettingsKind::CameraScale, 0));
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

// A dropped file is run as an event script by its path in the game folder, and the window is
// raised. Dropping it again after an edit runs the new text, so the script is read on each drop.
// Dropping a folder returns E_FAIL.
TEST_F(ApplicationTest, DroppedFileRunsAsEventScriptByItsDataPath)
{
    std::filesystem::path script = folder.Write("Event/Dropped.xml", "<Event flg='dropped'/>");
    trace.clear();
    window.calls.clear();
    app->OnDropFile(script.string());
    EXPECT_EQ(window.calls, std::vector<std::string>{"RaiseToFront"});
    EXPECT_TRUE(GetGameData()->TestFlag("dropped"));

    // Dropped again after an edit, the script runs as it now reads.
    folder.Write("Event/Dropped.xml", "<Event flg='edited'/>");
    app->OnDropFile(script.string());
    EXPECT_TRUE(GetGameData()->TestFlag("edited"));

    // A folder is no script: the drop fails and the program goes on.
    EXPECT_EQ(app->OnDropFile((folder.Path() / "Event").string()), E_FAIL);
}

// Leaves the Application to each test, so a test can check what happens before and between
// LoadSystem and Init. Start-up data and the runtime and game folders are set as in Start.
class LoadSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UsePrivateRuntimeFolder(folder);
        tests::WriteStartupData(folder);
        SetGameFolder(folder.Path());
    }
    void TearDown() override { SetGameFolder("."); }

    tests::TempFolder folder;
    tests::FakeImages images;
    tests::MessageBoxCatcher boxes;
};

// Each case starts from no System.xml, writes the case's text if it has one, and loads it into a
// new Application. A missing or malformed file shows two boxes, and the second text differs
// between them. An empty name stops without a box. windowlock='1' gives the locked style, noex='2'
// and mirror='1' read as set, and non-numeric switches read as 0.
TEST_F(LoadSystemTest, RefusalsAndRootAttributes)
{
    const std::string caption = Utf8ToCp932("メッセージ|");
    const std::string notFound = caption + Utf8ToCp932("システムファイルが見つかりません");
    struct Case {
        const char* name;
        const char* xml; // null: no file
        bool loaded;
        std::vector<std::string> boxes;
        uint32_t style;
        bool noex;
        bool mirror;
    };
    const Case cases[] = {
        {"missing file", nullptr, false,
         {notFound, caption + Utf8ToCp932("ファイルが正常に展開されていない可能性があります")}, WindowStyleNormal,
         false, false},
        {"malformed file", "<System name='x'>", false,
         {notFound, caption + Utf8ToCp932("MSXMLがインストールされてない可能性があります")}, WindowStyleNormal, false,
         false},
        {"empty name stops silently", "<System name=''/>", false, {}, WindowStyleNormal, false, false},
        {"windowlock 0 stays resizable", "<System name='a' windowlock='0'/>", true, {}, WindowStyleNormal, false,
         false},
        {"windowlock 1 removes the maximise box", "<System name='a' windowlock='1' noex='2' mirror='1'/>", true, {},
         WindowStyleLocked, true, true},
        {"non-numeric switches read 0", "<System name='a' windowlock='abc' noex='x'/>", true, {}, WindowStyleNormal,
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(folder.Path() / "System/System.xml");
        if (c.xml)
            folder.Write("System/System.xml", c.xml);
        boxes.boxes.clear();
        Application app;
        EXPECT_EQ(app.LoadSystem("System/System.xml"), c.loaded);
        EXPECT_EQ(boxes.boxes, c.boxes);
        EXPECT_EQ(app.WindowStyle(), c.style);
        EXPECT_EQ(app.NoEx(), c.noex);
        EXPECT_EQ(app.Mirror(), c.mirror);
    }
}

// The settings socket file does not exist after LoadSystem. A copy started then is not first, yet
// finds nobody listening. Init creates the socket. A poll after that raises nothing, because the
// copy asked nobody.
TEST_F(LoadSystemTest, SettingsChannelOpensOnlyOnceStartUpHasFinished)
{
    folder.Write("System/System.xml", MinimalSystem);
    // The socket's path is worked out from the runtime and game folders before the application
    // starts, so the test can watch for the file.
    InstancePaths paths = InstancePathsIn(RuntimeFolder(), GameFolder());
    Application app;
    tests::UseNullSystem(app.GetD3D());
    GetResourceHub()->Images().SetLoader(images.Loader());
    ASSERT_TRUE(app.GetInstanceGuard().IsFirst());
    ASSERT_TRUE(app.LoadSystem("System/System.xml"));
    // A copy started meanwhile finds nobody listening, so it neither waits
    // for an answer nor brings the starting copy to the front.
    EXPECT_FALSE(std::filesystem::exists(paths.socketFile));
    InstanceGuard later;
    EXPECT_FALSE(later.IsFirst());
    FakeWindow window;
    ASSERT_EQ(app.Init(&window), S_OK);
    EXPECT_TRUE(std::filesystem::exists(paths.socketFile));
    app.GetInstanceGuard().Poll();
    EXPECT_TRUE(window.calls.empty());
}

// Each case writes the full start-up data, then removes one file. StartGame must report InitFailed
// with the step, the result code and the missing file, and leave no application. 0x80004005 is
// E_FAIL. After the loop, a WaveDefine.xml that is present but malformed makes Init fail, and the
// reason names the file it read.
TEST_F(LoadSystemTest, FailedStartNamesTheStepAndItsMissingFile)
{
    folder.Write("System/System.xml", MinimalSystem);
    struct Case {
        const char* removed;
        const char* expected; // the whole reason, after the result code
    };
    const Case cases[] = {
        {"System/WaveDefine.xml", "the sound effects could not start (0x80004005): missing System/WaveDefine.xml"},
        {"System/BGMDefine.xml",
         "the background music could not start (0x80004005): missing System/BGMDefine.xml"},
        {"Data/TypeName.xml", "the data files could not start (0x80004005): missing Data/TypeName.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.removed);
        tests::WriteStartupData(folder);
        std::filesystem::remove(folder.Path() / c.removed);
        FakeWindow window;
        StartupOptions options;
        // No visible window; graphics come from a null system and the window from the hook.
        options.screenWindow = false;
        options.graphics = [] { return std::unique_ptr<GfxSystem>(std::make_unique<NullGfxSystem>()); };
        // StartGame calls this hook with its platform window. The test installs the fake image
        // loader here and hands back the fake window.
        options.chooseWindow = [&](PlatformMainWindow*) -> MainWindow* {
            GetResourceHub()->Images().SetLoader(images.Loader());
            return &window;
        };
        RunningGame game;
        std::string error;
        EXPECT_EQ(StartGame(options, game, error), StartupOutcome::InitFailed);
        EXPECT_EQ(error, c.expected);
        EXPECT_FALSE(game.app);
    }
    // A step whose files are all there but unreadable says which it read.
    tests::WriteStartupData(folder);
    folder.Write("System/WaveDefine.xml", "<WaveDefine>");
    Application app;
    tests::UseNullSystem(app.GetD3D());
    GetResourceHub()->Images().SetLoader(images.Loader());
    FakeWindow window;
    EXPECT_TRUE(FAILED(app.Init(&window)));
    EXPECT_EQ(app.InitFailure(), "the sound effects could not start (0x80004005) reading System/WaveDefine.xml");
}

// Each case writes a System.xml with the case's root attributes and optional config.xml. It also
// sets which formats the null hardware device supports as render targets and as textures, then
// loads and initialises. Texture and target formats, colour key mode and the default text colour
// are process-wide, so they are reset before each case and after the loop. Examples: a target list
// of only Argb4444 makes both formats Argb4444; no target formats give an Xrgb8888 target with
// colour key and text colour 0xFFF0F0F0; noex makes the texture Xrgb8888 without colour key;
// managetex keeps Argb8888.
TEST_F(LoadSystemTest, ElementsGoToTheirOwnersAndInitChoosesTextureFormats)
{
    folder.Write("System/System.xml",
                 "<System name='a'><Display scale='2'/><Window/><Battle/><World/><GameData/><Item/></System>");
    struct Case {
        const char* name;
        const char* rootAttributes;
        const char* config;
        std::vector<GfxFormat> targets;
        std::vector<GfxFormat> textures;
        GfxFormat texture;
        GfxFormat target;
        bool colourKey;
    };
    const Case cases[] = {
        {"same format", "", "", {GfxFormat::Argb8888}, {GfxFormat::Argb8888}, GfxFormat::Argb8888,
         GfxFormat::Argb8888, false},
        {"table target wins over texture", "", "", {GfxFormat::Argb4444}, {GfxFormat::Argb8888},
         GfxFormat::Argb4444, GfxFormat::Argb4444, false},
        {"desktop target: colour key", "", "", {}, {GfxFormat::Argb8888}, GfxFormat::Argb8888, GfxFormat::Xrgb8888,
         true},
        {"noex keeps the target format", " noex='1'", "", {}, {GfxFormat::Argb8888}, GfxFormat::Xrgb8888,
         GfxFormat::Xrgb8888, false},
        {"managed textures", "", "<config><System managetex='1'/></config>", {GfxFormat::Argb4444},
         {GfxFormat::Argb8888}, GfxFormat::Argb8888, GfxFormat::Argb8888, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Write("System/System.xml", std::string("<System name='a'") + c.rootAttributes +
                                              "><Display scale='2'/>" + tests::WindowSystemElement() +
                                              "<Battle/><World/><GameData/><Item/></System>");
        std::filesystem::remove(folder.Path() / "System/config.xml");
        if (*c.config)
            folder.Write("System/config.xml", c.config);
        SetTextureFormats(GfxFormat::Argb8888, GfxFormat::Unknown);
        SetManagedTargets(false);
        SetSquareTextures(false);
        TextureCanvas::DisableColourKey();
        DefaultTextColour = 0xFFFFFFFF;

        Application app;
        NullGfxSystem* system = tests::UseNullSystem(app.GetD3D());
        GetResourceHub()->Images().SetLoader(images.Loader());
        system->SetSupportedFormats(GfxDeviceKind::Hardware, GfxUsage::RenderTarget, c.targets);
        system->SetSupportedFormats(GfxDeviceKind::Hardware, GfxUsage::Texture, c.textures);
        ASSERT_TRUE(app.LoadSystem("System/System.xml"));
        // Also checks that each element reached its owner: Battle, Window (one skin file) and
        // Display (scale 2).
        EXPECT_EQ(BattleSettings().combo, 0.0f) << "the Battle element without combo was read";
        EXPECT_EQ(GetWindowManager()->Skin().Files().size(), 1u);
        EXPECT_FLOAT_EQ(app.GetDisplayObject().Scale(), 2.0f);
        FakeWindow window;
        ASSERT_EQ(app.Init(&window), S_OK);
        EXPECT_EQ(TextureFormat(), c.texture);
        EXPECT_EQ(TargetFormat(), c.target);
        EXPECT_EQ(TextureCanvas::ColourKeyMode(), c.colourKey);
        EXPECT_EQ(DefaultTextColour, c.colourKey ? 0xFFF0F0F0u : 0xFFFFFFFFu);
        // Values read back from FakeWindow's outer rectangle.
        EXPECT_EQ(app.GetConfig().x, 10); // outer rectangle kept
        EXPECT_EQ(app.GetConfig().width, 660);
    }
    SetTextureFormats(GfxFormat::Argb8888, GfxFormat::Unknown);
    SetManagedTargets(false);
    SetSquareTextures(false);
    TextureCanvas::DisableColourKey();
    DefaultTextColour = 0xFFFFFFFF;
}

// Each case starts from a record at x 5 with ground z 3 and the given drag state, then builds it
// from one message at x 7 with ground (4, 5, 6). The old position and ground move into the prev
// fields, and the button flags follow the input. Ending a drag depends on which button started it:
// a left drag ends on the left release, a both-button drag ends on either release, and a move
// never ends a drag. A wheel of 0 counts as down. Middle button and refresh give None.
TEST(MouseEventTest, BuilderCodes)
{
    struct Input {
        WindowMouseMessage message;
        bool left;
        bool right;
        int wheel;
    };
    struct Case {
        const char* name;
        MouseEventType dragStart; // None: no drag
        std::vector<Input> inputs;
        MouseEventType expected;
    };
    using M = WindowMouseMessage;
    using T = MouseEventType;
    const Case cases[] = {
        {"left press", T::None, {{M::LeftDown, true, false, 0}}, T::LeftDown},
        {"left press while right held", T::None, {{M::LeftDown, true, true, 0}}, T::BothDown},
        {"right press while left held", T::None, {{M::RightDown, true, true, 0}}, T::BothDown},
        {"double-click", T::None, {{M::LeftDoubleClick, true, false, 0}}, T::LeftDblClk},
        {"right double-click", T::None, {{M::RightDoubleClick, false, true, 0}}, T::RightDblClk},
        {"release without drag", T::None, {{M::LeftUp, false, false, 0}}, T::LeftUp},
        {"left release ends left drag", T::LeftDown, {{M::LeftUp, false, false, 0}}, T::DragEnd},
        {"right release does not end left drag", T::LeftDown, {{M::RightUp, true, false, 0}}, T::RightUp},
        {"either release ends both drag", T::BothDown, {{M::RightUp, true, false, 0}}, T::DragEnd},
        {"move never ends a drag", T::LeftDown, {{M::Move, true, false, 0}}, T::Move},
        {"wheel away", T::None, {{M::Wheel, false, false, 120}}, T::WheelUp},
        {"wheel zero", T::None, {{M::Wheel, false, false, 0}}, T::WheelDown},
        {"wheel towards", T::None, {{M::Wheel, false, false, -120}}, T::WheelDown},
        {"middle button", T::None, {{M::MiddleDown, false, false, 0}}, T::None},
        {"refresh", T::None, {{M::Refresh, false, false, 0}}, T::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MouseEvent event;
        event.dragging = c.dragStart != T::None;
        event.dragStartType = c.dragStart;
        event.x = 5;
        event.ground = {1, 2, 3};
        for (const Input& in : c.inputs)
            BuildMouseEvent(event, in.message, in.left, in.right, in.wheel, 7, 9, {4, 5, 6});
        EXPECT_EQ(event.type, c.expected);
        EXPECT_EQ(event.leftDown, c.inputs.back().left);
        EXPECT_EQ(event.rightDown, c.inputs.back().right);
        EXPECT_EQ(event.prevX, 5);
        EXPECT_EQ(event.x, 7);
        EXPECT_EQ(event.prevGround.z, 3.0f);
        EXPECT_EQ(event.ground.z, 6.0f);
    }
}

// Clamp to at least 320 x 240 keeps left and top and moves right and bottom. For example, (10, 10,
// 100, 100) becomes right 10 + 320 = 330 and bottom 10 + 240 = 250. In (50, 40, 400, 100) only the
// height grows: bottom 40 + 240 = 280.
TEST(SizeLimiterTest, GrowsRightAndDown)
{
    struct Case {
        Rect in;
        Rect expected;
    };
    const Case cases[] = {
        {{10, 10, 100, 100}, {10, 10, 330, 250}},
        {{0, 0, 800, 600}, {0, 0, 800, 600}},
        {{50, 40, 400, 100}, {50, 40, 400, 280}},
        {{100, 100, 50, 50}, {100, 100, 50, 50}}, // inside out: a huge unsigned width
    };
    for (const Case& c : cases) {
        Rect out = SizeLimiter::Clamp(c.in, 320, 240);
        EXPECT_EQ(out.left, c.expected.left);
        EXPECT_EQ(out.top, c.expected.top);
        EXPECT_EQ(out.right, c.expected.right);
        EXPECT_EQ(out.bottom, c.expected.bottom);
    }
}

} // namespace
} // namespace vorn2

namespace vorn2 {
namespace {

// Every group reaches its subsystem through the one dispatch of the event
// language; the battle answers as absent until it is built.
TEST_F(ApplicationTest, SlashGroupsReachTheirSubsystems)
{
    // Each command goes through RunSlashCommand, and the table gives its answer. An unknown
    // command answers true only in the ex group. setbord needs a system plane the loaded hub has
    // ("cursor" does, "mark" does not) and all its numbers. maxlev 0 answers false, 99 true. After
    // the table, the effects of the true commands are checked: shake 4, blackout, one marker named
    // cursor at x 100.
    EventEngine& events = *GetEventEngine();
    struct Case {
        const char* command;
        bool answer;
    };
    const Case cases[] = {
        {"ex/unknown", true},
        {"window/unknown", false},
        {"battle/unknown", false},
        {"landedit/unknown", false},
        {"world/unknown", false},
        {"tutorial", false},
        {"ex/shake/4/500", true},
        {"ex/systemwait", true},
        {"ex/backcolor/0xFF102030", true},
        {"ex/loadcheck", false},
        {"ex/newscheck/Missing.xml", false},
        {"battle/blackout", true},
        {"battle/setbord", false},
        {"battle/setbord/mark/100/200/32", false}, // no such system plane
        {"battle/setbord/cursor/100/200/32", true},
        {"battle/maxlev/0", false},
        {"battle/maxlev/99", true},
        {"window/nextmsg", false},
        {"window/nomsg", true},
        {"world/stay", true},
        {"data/have/1", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(events.RunSlashCommand(c.command), c.answer) << c.command;
    EXPECT_EQ(app->GetDisplayObject().GetShake(), 4.0f);
    EXPECT_TRUE(GetBattle()->Control().IsBlackout());
    // Each landedit command and the edit mode it must set; the command names are the ones the
    // event language takes.
    const std::pair<const char*, int> editModes[] = {
        {"landedit/edit", LandEditState::Edit},
        {"landedit/hight", LandEditState::Height},
        {"landedit/paint", LandEditState::Paint},
    };
    for (const auto& [command, mode] : editModes) {
        EXPECT_TRUE(events.RunSlashCommand(command)) << command;
        EXPECT_EQ(GetBattleLand()->EditState().mode, mode) << command;
    }
    ASSERT_EQ(GetBattle()->Markers().Entries().size(), 1u);
    EXPECT_EQ(GetBattle()->Markers().Entries()[0].name, "cursor");
    EXPECT_EQ(GetBattle()->Markers().Entries()[0].anchor.x, 100.0f);
}


// On a copy of the sample game.
class SampleGameApplicationTest : public StartedApplicationTest {
protected:
    // VORN2_SOURCE_DIR points at the source tree; its game folder is copied whole, so the tests
    // see the sample's real scripts, fonts and windows.
    void SetUp() override
    {
        std::filesystem::copy(std::filesystem::path(VORN2_SOURCE_DIR) / "game", folder.Path(),
                              std::filesystem::copy_options::recursive);
        Start();
    }

    // The balloon the element opens, drawn once: what it covers on the
    // screen, a tutorial's guide and tail included. A tutorial inside a
    // check points at the window of that kind, opened for it.
    Rect DrawnBalloon(Canvas& canvas, const XmlNode& element)
    {
        // All windows are closed and removed first, so the last blocking window is the balloon
        // under test. A Tutorial takes the check kind of its nearest Tutorial ancestor that has
        // one (ancestor::...[1] picks the nearest); otherwise it uses the field window's kind. A
        // window of another kind is opened, drawn so it gets placed, and given a tutorial before
        // the element runs. Msg opens a select message and anything else a popup in MsgBase. A
        // tutorial reports its own drawn rectangle; other balloons report their window rectangle.
        // With no balloon the rectangle is empty.
        GameWindowManager& windows = *GetWindowManager();
        windows.CloseAll();
        windows.ApplyRemovals();
        std::string name;
        element.GetName(name);
        BaseWindow* balloon = nullptr;
        if (name == "Tutorial") {
            XmlNode check;
            const std::string kind = SUCCEEDED(element.SelectNode("ancestor::Tutorial[@check][1]", check))
                                         ? check.GetAttr("check")
                                         : std::string(FieldWindow::KindName);
            if (kind != FieldWindow::KindName) {
                EXPECT_NE(windows.ShowWindow(kind, Value()), nullptr) << kind;
                windows.DrawAll(device, MouseEvent()); // paints and places the target
                EXPECT_TRUE(windows.StartTutorial(kind));
            }
            EXPECT_TRUE(windows.RunTutorialCommand(element));
            balloon = windows.Blocking().back().Get();
        } else if (name == "Msg") {
            EXPECT_TRUE(windows.ShowSelectMsg(nullptr, element));
            balloon = windows.Blocking().back().Get();
        } else {
            EXPECT_TRUE(windows.ShowPopupMsgXml(nullptr, element));
            balloon = windows.FindWindow("MsgBase");
        }
        if (!balloon)
            return Rect();
        EXPECT_EQ(balloon->Draw(canvas, windows), S_OK);
        if (const auto* tutorial = dynamic_cast<const Tutorial*>(balloon))
            return tutorial->DrawnRect();
        Rect drawn;
        drawn.SetPosSize(balloon->x, balloon->y, balloon->width, balloon->height);
        return drawn;
    }

    // The elements of the sample's event scripts that the path selects, each
    // with the name of its script.
    std::vector<std::pair<std::string, XmlNode>> ScriptElements(const char* path)
    {
        // Every file in the copy's Event folder is loaded. A file where the selection fails adds
        // nothing. The order follows the directory listing.
        std::vector<std::pair<std::string, XmlNode>> found;
        for (const auto& script : std::filesystem::directory_iterator(folder.Path() / "Event")) {
            const std::string name = script.path().filename().string();
            XmlNode root;
            EXPECT_EQ(root.Load("Event/" + name), S_OK) << name;
            XmlNodeList selected;
            if (FAILED(selected.Select(root, path)))
                continue;
            for (int i = 0; i < selected.Count(); ++i)
                found.emplace_back(name, selected.Item(i));
        }
        return found;
    }

    // The key pressed with the cursor at (x, y), as a player presses it.
    void PressAt(int key, int x, int y)
    {
        // A move message first, so the application's mouse record holds the cursor where the key
        // is pressed; F1 explains what lies under it.
        window.cursorX = x;
        window.cursorY = y;
        app->OnMouse(WindowMouseMessage::Move, false, false, 0);
        app->OnKeyDown(key, false);
    }

    // 20 ms per frame, the least gap at which a tick starts a frame, so every Tick here draws.
    void RunFrames(int frames)
    {
        for (int frame = 0; frame < frames; ++frame) {
            fakeNow += 20;
            app->Tick();
        }
    }

    // The text of the tutorial balloon that shows, in UTF-8; empty for none.
    std::string ShownTutorialLine()
    {
        // The first tutorial among the blocking windows.
        GameWindowManager& windows = *GetWindowManager();
        for (const RefPtr<BaseWindow>& open : windows.Blocking())
            if (const auto* balloon = dynamic_cast<const Tutorial*>(open.Get()))
                return Cp932ToUtf8(balloon->Text());
        return std::string();
    }

    // The texts of the tutorial balloons that come up one after the other,
    // each closed by a click for the next (once the guard against a click
    // meant for an earlier balloon has passed), in UTF-8.
    std::vector<std::string> TutorialLines()
    {
        // Stops at the first frame without a balloon, or after 10. Twenty frames (400 ms of fake
        // time) pass before each click, so the guard against a click meant for an earlier balloon
        // lets the click through.
        std::vector<std::string> lines;
        for (int shown = 0; shown < 10; ++shown) {
            RunFrames(1);
            std::string line = ShownTutorialLine();
            if (line.empty())
                break;
            lines.push_back(std::move(line));
            RunFrames(20);
            app->OnMouse(WindowMouseMessage::LeftDown, true, false, 0);
            app->OnMouse(WindowMouseMessage::LeftUp, false, false, 0);
        }
        return lines;
    }
};

// Windows virtual-key codes; the older tests use the raw numbers 27, 113 and 116.
constexpr int KeyF1 = 112;
constexpr int KeyT = 84;
constexpr int KeySpace = 32;

// A plain substring search on bytes, so words must be in the same encoding as the line.
bool Tells(const std::string& line, const char* words)
{
    return line.find(words) != std::string::npos;
}

// Every balloon the sample's event scripts show, at the size the sample's
// fonts give its text, lies whole on the screen. A tutorial without a target
// stands centred with its guide to its left, so a long line pushes the guide
// off the left edge; a balloon wider than the screen runs off the right one.
TEST_F(SampleGameApplicationTest, EveryBalloonOfTheSampleScriptsLiesWholeOnTheScreen)
{
    // The back buffer canvas gives the screen size to compare against. Tutorials that have their
    // own check attribute are left out of the selection. Nested ones inside a check are kept, and
    // DrawnBalloon opens the checked window for them. A width above 32 shows the text was
    // measured. The count keeps the test from passing on an empty selection.
    Canvas canvas;
    ASSERT_EQ(canvas.BeginBackBuffer(device), S_OK);
    const int screenWidth = static_cast<int>(canvas.Width());
    const int screenHeight = static_cast<int>(canvas.Height());
    ASSERT_GT(screenWidth, 0);
    int balloons = 0;
    for (const auto& [script, element] : ScriptElements("//Tutorial[not(@check)] | //Msg | //Popup")) {
        SCOPED_TRACE(script + ": " + Cp932ToUtf8(element.GetAttr("msg")));
        const Rect drawn = DrawnBalloon(canvas, element);
        ASSERT_GT(drawn.Width(), 32) << "the text is measured";
        EXPECT_GE(drawn.left, 0);
        EXPECT_GE(drawn.top, 0);
        EXPECT_LE(drawn.right, screenWidth);
        EXPECT_LE(drawn.bottom, screenHeight);
        ++balloons;
    }
    canvas.End();
    EXPECT_GE(balloons, 15) << "the tutorials, questions, messages and popups of the sample";
}

// The start-up caption lies whole on the screen, each of its texts inside
// it and apart, over none of the windows that a player opens from the world
// map in its ten seconds (the camp menu and its lists, the elder's choices,
// the division with a member's party and equipment screens) nor the money
// display and the camp bar. It names Esc and Space, which do what it says:
// Space closes those windows and Esc ends the program.
TEST_F(SampleGameApplicationTest, TheStartCaptionCoversNoFirstWindowAndNamesTheWayOut)
{
    // Every window command a player can give in the first screens is written into one script of
    // Command elements and run. The windows are then drawn, so they have their places. The shop
    // command opens both ShopList and ItemList.
    const char* const opened[] = {"window/comwnd/CampMenu", "window/show/Load",     "window/show/Save",
                                  "window/shopitem",        "window/show/Employ",   "window/show/Division",
                                  "window/show/PatyEdit",   "window/show/EqStatus/leon"};
    std::string screens = "<List>";
    for (const char* command : opened)
        screens += std::string("<Command com=\"") + command + "\"/>";
    folder.Write("Event/Screens.xml", screens + "</List>");
    GameWindowManager& windows = *GetWindowManager();
    // The window the game opens, 640 x 480 by the sample's configuration.
    app->OnSize(WindowSizeKind::Restored, 640, 480);
    Rect screen;
    windows.GetScreenSize(screen.right, screen.bottom);
    ASSERT_EQ(screen.Width(), 640);
    ASSERT_EQ(screen.Height(), 480);
    ASSERT_EQ(GetEventEngine()->RunFile("Event/Screens.xml"), S_OK);
    windows.DrawAll(device, MouseEvent());

    const auto rectOf = [](const BaseWindow& window) {
        Rect rect;
        rect.SetPosSize(window.x, window.y, window.width, window.height);
        return rect;
    };
    // Strict comparisons: rectangles that only share an edge do not overlap.
    const auto overlap = [](const Rect& a, const Rect& b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    };
    // Inclusive: a rectangle may touch the outer edges.
    const auto inside = [](const Rect& inner, const Rect& outer) {
        return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
               inner.bottom <= outer.bottom;
    };
    auto* caption = dynamic_cast<Powered*>(windows.FindWindow("Powered"));
    ASSERT_NE(caption, nullptr);
    const Rect panel = rectOf(*caption);
    EXPECT_TRUE(inside(panel, screen)) << panel.left << ", " << panel.top;
    const std::vector<std::string> shown = {"CampMenu", "Load",     "Save",     "ShopList", "ItemList",
                                            "Employ",   "Division", "PatyEdit", "EqStatus"};
    const std::vector<std::string> corners = {"Money", "CampBar"};
    // One loop body for both lists by iterating pointers to them.
    for (const std::vector<std::string>* kinds : {&shown, &corners}) {
        for (const std::string& kind : *kinds) {
            const BaseWindow* window = windows.FindWindow(kind);
            ASSERT_NE(window, nullptr) << kind;
            EXPECT_FALSE(overlap(panel, rectOf(*window))) << "the caption covers " << kind;
        }
    }

    std::vector<Rect> texts;
    std::string said;
    // Each tag's text is measured in its font and offset by its place. It must lie inside the
    // caption's own 0,0-based rectangle and overlap no text already seen.
    for (const PoweredTag& tag : caption->Tags()) {
        SCOPED_TRACE(Cp932ToUtf8(tag.msg));
        Rect text;
        windows.Fonts().Measure(text, tag.font, tag.msg.c_str());
        text.Offset(tag.rect.left, tag.rect.top);
        EXPECT_TRUE(inside(text, Rect{0, 0, caption->width, caption->height}));
        for (const Rect& other : texts)
            EXPECT_FALSE(overlap(text, other));
        texts.push_back(text);
        said += tag.msg + "\n";
    }
    // Esc and Space are ASCII and unchanged in CP932, so they are searched in the raw text.
    EXPECT_NE(said.find("Esc"), std::string::npos) << Cp932ToUtf8(said);
    EXPECT_NE(said.find("Space"), std::string::npos) << Cp932ToUtf8(said);

    // Space closes every window of the shown list, which is checked after removals apply; Esc then
    // ends the program.
    EXPECT_TRUE(app->OnKeyDown(32, false));
    windows.ApplyRemovals();
    for (const std::string& kind : shown)
        EXPECT_EQ(windows.FindWindow(kind), nullptr) << "Space closes " << kind;
    EXPECT_TRUE(app->OnKeyDown(27, false));
    EXPECT_TRUE(app->QuitRequested()) << "Esc ends the program";
}

// F1 over a window of the sample (the shop's goods, the player's items, the
// division) or over the world map shows that place's lines, and they tell
// the mouse that works there: a good is bought by a click, since goods
// cannot be dragged out of the shop (a right press there drags the window);
// the player's items in the elder's shop, where no member shows, are sold
// by a drag onto the goods; and every drag a line tells is one of the right
// button, the button that carries items and members (a left drag only shows
// an item's help).
TEST_F(SampleGameApplicationTest, TheF1HelpOverEachWindowTellsTheMouseThatWorksThere)
{
    // For each place, F1 is pressed over it: at the centre of the opened window, or at 300, 200
    // for the world map's field window. The balloons are clicked through. At least one line must
    // say the case's words. Every line that tells a drag must name the right button, and no line
    // may say the absent words. DismissAll clears the windows before the next case.
    app->OnSize(WindowSizeKind::Restored, 640, 480);
    GameWindowManager& windows = *GetWindowManager();
    EventEngine& events = *GetEventEngine();
    struct Case {
        const char* opens; // a slash command; none for the world map
        const char* kind;
        const char* names;  // words one of the lines says
        const char* absent; // words none of them says, of what is not there; none for no such words
    };
    const Case cases[] = {
        {"window/shopitem", "ShopList", "クリック", "メンバー"},
        {"window/shopitem", "ItemList", "売り物の一覧へドラッグ", "メンバー"},
        {"window/show/Division", "Division", "右ボタン", nullptr},
        {nullptr, FieldWindow::KindName, "右ボタン", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        int x = 300;
        int y = 200;
        if (c.opens) {
            ASSERT_TRUE(events.RunSlashCommand(c.opens));
            windows.DrawAll(device, MouseEvent());
            const BaseWindow* opened = windows.FindWindow(c.kind);
            ASSERT_NE(opened, nullptr);
            x = opened->x + opened->width / 2;
            y = opened->y + opened->height / 2;
        }
        // Confirms the point really hits the window under test, not something in front of it.
        ASSERT_EQ(windows.WindowAt(x, y), windows.FindWindow(c.kind)) << "F1 is pressed over it";
        PressAt(KeyF1, x, y);
        const std::vector<std::string> lines = TutorialLines();
        ASSERT_FALSE(lines.empty());
        const auto names = [&c](const std::string& line) { return Tells(line, c.names); };
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), names)) << "no line says " << c.names;
        for (const std::string& line : lines) {
            SCOPED_TRACE(line);
            if (Tells(line, "ドラッグ")) {
                EXPECT_TRUE(Tells(line, "右ボタン")) << "a drag without its button";
            }
            if (c.absent) {
                EXPECT_FALSE(Tells(line, c.absent)) << "where none shows";
            }
        }
        windows.DismissAll();
    }
}

// T shows the general lines whatever F1 explained before: after F1 over the
// shop's goods and the shop closed with Space, T neither explains nor brings
// back the closed list; F1 over a window without lines of its own (the camp
// menu) shows the general lines, and T after it as well. The same holds
// while the balloon of a window with lines of its own still shows, whose
// letting go of the window waits behind it: Space then T, T then Space, or
// T alone, and the balloons clicked through are that balloon, then the
// general lines, with none of the window's lines again (the division has a
// second one waiting) and no window that Space closed open again. Space
// alone leaves only that balloon: the division's second line does not show
// for the closed division, nor brings it back.
TEST_F(SampleGameApplicationTest, TheTutorialKeyShowsTheGeneralLinesWhateverF1ExplainedBefore)
{
    // First, T alone gives the general lines, three of them, used as the reference. Then F1 over
    // the shop's goods shows one line; Space closes the shop, and T gives the general lines
    // without reopening it. F1 over the camp menu gives the general lines, and so does T. Then,
    // for the shop and the division, each key order is pressed while the window's first balloon
    // still shows.
    app->OnSize(WindowSizeKind::Restored, 640, 480);
    GameWindowManager& windows = *GetWindowManager();
    EventEngine& events = *GetEventEngine();
    PressAt(KeyT, 300, 200);
    const std::vector<std::string> general = TutorialLines();
    ASSERT_EQ(general.size(), 3u);

    // Draws first so the window's position is current before the press at its centre.
    const auto pressOver = [&](int key, const char* kind) {
        windows.DrawAll(device, MouseEvent());
        const BaseWindow* opened = windows.FindWindow(kind);
        EXPECT_NE(opened, nullptr) << kind;
        if (opened)
            PressAt(key, opened->x + opened->width / 2, opened->y + opened->height / 2);
    };
    ASSERT_TRUE(events.RunSlashCommand("window/shopitem"));
    pressOver(KeyF1, "ShopList");
    EXPECT_EQ(TutorialLines().size(), 1u) << "the shop's line";
    PressAt(KeySpace, 300, 200);
    ASSERT_EQ(windows.FindWindow("ShopList"), nullptr);
    PressAt(KeyT, 300, 200);
    EXPECT_EQ(TutorialLines(), general);
    EXPECT_EQ(windows.FindWindow("ShopList"), nullptr) << "the closed list stays closed";

    ASSERT_TRUE(events.RunSlashCommand("window/comwnd/CampMenu"));
    pressOver(KeyF1, "CampMenu");
    EXPECT_EQ(TutorialLines(), general);
    PressAt(KeyT, 300, 200);
    EXPECT_EQ(TutorialLines(), general);

    const std::pair<const char*, const char*> explained[] = {
        {"window/shopitem", "ShopList"},
        {"window/show/Division", "Division"},
    };
    const std::pair<std::vector<int>, const char*> orders[] = {
        {{KeySpace, KeyT}, "Space T"},
        {{KeyT, KeySpace}, "T Space"},
        {{KeyT}, "T"},
        {{KeySpace}, "Space"},
    };
    for (const auto& [opens, kind] : explained) {
        for (const auto& [keys, order] : orders) {
            SCOPED_TRACE(std::string(kind) + ", " + order);
            windows.DismissAll();
            ASSERT_TRUE(events.RunSlashCommand(opens));
            pressOver(KeyF1, kind);
            RunFrames(1);
            // The first balloon is read after one frame but not clicked, so TutorialLines sees it
            // again as its first line.
            const std::string first = ShownTutorialLine();
            ASSERT_FALSE(first.empty()) << "the window's first balloon shows";
            std::vector<RefPtr<BaseWindow>> closed;
            // The windows open before each key are kept; those that are no longer open afterwards
            // are the ones that key closed.
            for (int key : keys) {
                const std::vector<RefPtr<BaseWindow>> open = windows.OpenWindows();
                PressAt(key, 300, 200);
                for (const RefPtr<BaseWindow>& window : open)
                    if (!windows.IsOpen(window.Get()))
                        closed.push_back(window);
            }
            // The init-capture names the binding because lambdas could not capture structured
            // bindings directly before C++20.
            const auto pressed = [&keys = keys](int key) {
                return std::find(keys.begin(), keys.end(), key) != keys.end();
            };
            // The explained window is gone exactly when Space was among the keys.
            EXPECT_EQ(windows.FindWindow(kind) == nullptr, pressed(KeySpace)) << "Space closes the window explained";
            std::vector<std::string> expected{first};
            // Expected: the window's first balloon, then the general lines only if T was pressed,
            // and never the window's further lines.
            if (pressed(KeyT))
                expected.insert(expected.end(), general.begin(), general.end());
            EXPECT_EQ(TutorialLines(), expected);
            for (const RefPtr<BaseWindow>& window : closed)
                EXPECT_FALSE(windows.IsOpen(window.Get())) << window->ClassName() << " came back";
        }
    }
}

// Wherever the sample's scripts tell a drag, in a tutorial, a message, a
// choice or a caption, they name the right button with it.
TEST_F(SampleGameApplicationTest, EveryLineOfTheSampleScriptsThatTellsADragNamesTheRightButton)
{
    // Every element with a msg attribute in the sample's scripts is checked. A line that tells a
    // drag must name the right button, and at least three such lines must be found so the check is
    // not empty.
    int drags = 0;
    for (const auto& [script, element] : ScriptElements("//*[@msg]")) {
        const std::string line = Cp932ToUtf8(element.GetAttr("msg"));
        if (!Tells(line, "ドラッグ"))
            continue;
        ++drags;
        EXPECT_TRUE(Tells(line, "右ボタン")) << script << ": " << line;
    }
    EXPECT_GE(drags, 3) << "the division's, the items' and the windows' drags";
}

} // namespace
} // namespace vorn2
