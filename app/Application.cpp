/*
 * Builds and runs the application. The constructor wires the lands, the battle and the event
 * engine to their hosts and registers every script command group. LoadSystem reads the system
 * file's flags and per-subsystem settings. Init then brings up graphics, data, sound, battle,
 * windows and the world map in that order before the game-start script runs. Tick paces frames,
 * updates the world map or the battle by mode and calls Render. SetMode switches modes, and the
 * free getters reach members through the single instance pointer.
 */
#include "app/Application.h"

#include "app/MainWindow.h"
#include "app/Splash.h"
#include "battle/BattleCommands.h"
#include "battle/WaitingCommands.h"
#include "base/Text.h"
#include "graphics/Canvas.h"
#include "graphics/Texture.h"
#include "graphics/TransformSaver.h"
#include "platform/Clock.h"
#include "platform/DataPath.h"
#include "platform/Random.h"
#include "world/WorldCommands.h"
#include "xml/XmlNode.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace vorn2 {

namespace {

// Set by the constructor and cleared as destruction begins; every free getter below returns null
// while it is null.
Application* theApplication = nullptr;

// Minimum milliseconds between drawn frames in Tick, so at most 50 frames a second.
constexpr double FrameInterval = 20.0;
// Milliseconds Tick waits for input while the application is inactive or minimised.
constexpr int InactiveWait = 200;

// True only when the path resolves against the data folder and the file exists; the error_code
// overload makes a filesystem error count as absent instead of throwing.
bool DataFileExists(std::string_view path)
{
    std::filesystem::path resolved;
    std::error_code error;
    return ResolveDataPath(path, resolved) && std::filesystem::exists(resolved, error);
}

} // namespace

// Members are already constructed in declaration order. This body installs the global pointer and
// the clock first, then gives the lands and the battle their services and registers the command
// groups with the event engine.
Application::Application()
{
    theApplication = this;
    clock.Start();
    GameClock::SetCurrent(&clock);
    gameData.InstallVariableExpansion();
    config.Load();
    battle.GetBattleLand().SetServices(&landServices);
    battle.SetEffects(&effects);
    worldMap.GetLand().SetServices(&landServices);
    RegisterLandCommands(events, eventHost);
    RegisterWorldCommands(events, worldMap);
    RegisterBattleCommands(events, battle);
    RegisterWaitingCommands(events, battle);
    RegisterPresentationCommands(events, windows, presentation);
    RegisterSlashGroups();
    mode = -1;
}

Application::~Application()
{
    // Members tearing down must not reach a half-destroyed application, and
    // no loader may still use the device when the display goes.
    resources.StopLoaders();
    theApplication = nullptr;
    // The global canvas resources and clock are cleared only while they still point at this
    // object's members, so another owner's registration is left in place.
    if (GetCanvasResources() == &canvasResources)
        SetCanvasResources(nullptr);
    if (GameClock::Current() == &clock)
        GameClock::SetCurrent(nullptr);
}

Application* GetApplication()
{
    return theApplication;
}

// Returns false when the file cannot be loaded or its name attribute is empty; a missing child
// element leaves that subsystem's defaults untouched.
bool Application::LoadSystem(std::string_view path)
{
    XmlNode root;
    if (FAILED(root.Load(path))) {
        std::string caption = Utf8ToCp932("メッセージ");
        ShowMessageBox(Utf8ToCp932("システムファイルが見つかりません"), caption, MessageBoxIcon::Warning);
        // Which second warning is shown depends on whether the file exists on disk, so a present
        // but unparsable file is told apart from a missing one.
        ShowMessageBox(DataFileExists(path) ? Utf8ToCp932("MSXMLがインストールされてない可能性があります")
                                            : Utf8ToCp932("ファイルが正常に展開されていない可能性があります"),
                       caption, MessageBoxIcon::Warning);
        return false;
    }
    systemName = root.GetAttr("name");
    if (systemName.empty())
        return false;
    // Any nonzero integer attribute turns its flag on, and windowlock also selects the locked
    // window style.
    windowLock = root.GetAttrInt("windowlock") != 0;
    windowStyle = windowLock ? WindowStyleLocked : WindowStyleNormal;
    noex = root.GetAttrInt("noex") != 0;
    mirror = root.GetAttrInt("mirror") != 0;

    XmlNode element;
    if (SUCCEEDED(root.SelectNode("Display", element)))
        display.LoadSettings(element);
    if (SUCCEEDED(root.SelectNode("Window", element)))
        windows.ReadConfig(element);
    if (SUCCEEDED(root.SelectNode("Battle", element)))
        battle.LoadConfig(element);
    if (SUCCEEDED(root.SelectNode("World", element)))
        worldMap.LoadConfig(element);
    if (SUCCEEDED(root.SelectNode("GameData", element)))
        gameData.LoadConfig(element);
    if (SUCCEEDED(root.SelectNode("Item", element)))
        items.LoadConfig(element);
    return true;
}

// When the texture and target formats differ and neither noex nor a table target format forces a
// match, textures keep their own format and canvases get a colour key and another default text
// colour. managetex then overrides both formats with the texture format and managed targets.
// Mirror forces square textures; otherwise the setting is read from the device.
void Application::ChooseTextureFormats()
{
    GfxFormat target = d3d.ChooseTargetFormat(display.DeviceKind());
    GfxFormat texture = d3d.ChooseTextureFormat(display.DeviceKind());
    if (texture == target || noex || D3DObject::IsTableTextureFormat(target)) {
        SetTextureFormats(target, target);
    } else {
        SetTextureFormats(texture, target);
        TextureCanvas::EnableColourKey(target);
        DefaultTextColour = 0xFFF0F0F0;
    }
    if (config.managetex) {
        SetTextureFormats(texture, texture);
        SetManagedTargets(true);
    }
    if (mirror)
        SetSquareTextures(true);
    else
        ReadSquareCap(display.Device());
}

// A failure at any step returns at once through InitFailed and leaves initialised false, so Tick,
// Render and ApplyConfig stay no-ops; each SplashScope labels the phase that follows it.
HRESULT Application::Init(MainWindow* window)
{
    SeedRandom(MillisecondTimer());
    initFailure.clear();
    SplashScope directX(splash, Utf8ToCp932("DirectX を初期化中"));

    hwnd = window;
    mouse.hwnd = window;
    // Stores the window's outer rectangle and the desktop size in the config; with no window this
    // is skipped.
    if (window) {
        int x = 0, y = 0, width = 0, height = 0, desktopWidth = 0, desktopHeight = 0;
        window->GetOuterRect(x, y, width, height);
        window->GetDesktopSize(desktopWidth, desktopHeight);
        config.StoreWindowRect(x, y, x + width, y + height, 0, 0, desktopWidth, desktopHeight);
    }

    d3d.SetForcedModes(config.forceReference, config.forceSoftwareVP);
    HRESULT result = d3d.Create();
    if (FAILED(result))
        return InitFailed(result, "the graphics system");
    if (FAILED(result = display.CreateDevice(d3d, window ? window->NativeHandle() : nullptr)))
        return InitFailed(result, "the graphics device");
    // Needs the device created just above, because it reads the device kind and may read the
    // square-texture cap, and it must run before display.Init.
    ChooseTextureFormats();
    SetPixelAdjust(config.adjust);
    if (FAILED(result = display.Init(d3d.GetCaps(GfxDeviceKind::Hardware))))
        return InitFailed(result, "the display");

    SplashScope data(splash, Utf8ToCp932("データ読み込み中"));
    if (FAILED(result = resources.Load(display.Device())))
        return InitFailed(result, "the data files", resources.FailedFiles());
    // Canvas resources are published only after the hub has loaded, and stateServices gets its
    // item, job and pason tables from that hub.
    SetCanvasResources(&canvasResources);
    stateServices.SetTables(&resources.Items(), &resources.Jobs(), &resources.Pasons());
    stateServices.SetMemberRules(&items);

    SplashScope sound(splash, Utf8ToCp932("サウンド初期化中"));
    if (FAILED(result = soundEffects.Init()))
        return InitFailed(result, "the sound effects", {SoundEffects::DefinitionFile});
    if (FAILED(result = bgm.Init()))
        return InitFailed(result, "the background music", {BgmPlayer::DefinitionFile});
    bgm.Preload("world");

    SplashScope system(splash, Utf8ToCp932("システム初期化中"));
    if (FAILED(result = battle.Init(display)))
        return InitFailed(result, "the battle", {ArmyFormation::DefinitionFile});
    if (FAILED(result = windows.Init(display.Device(), config.texno)))
        return InitFailed(result, "the window manager");
    if (FAILED(result = worldMap.Load(display)))
        return InitFailed(result, "the world map");

    gameData.Start();
    // Set before ApplyConfig, which returns early while initialised is false.
    initialised = true;
    ApplyConfig(false);
    events.RunFile("Event/GameStart.xml");
    keyEvents.Load();
    // The clock is resynced once all loading is done, as Tick also does after each inactive wait.
    clock.Resync();
    instanceGuard.Listen();
    return S_OK;
}

// With step "the battle", result 0x80004005 and one listed file absent, the text becomes "the
// battle could not start (0x80004005): missing " plus that file. Present files are named only when
// none is missing.
HRESULT Application::InitFailed(HRESULT result, std::string_view step, const std::vector<const char*>& dataFiles)
{
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(result));
    initFailure = std::string(step) + " could not start (" + code + ")";
    std::string missing;
    std::string present;
    for (const char* file : dataFiles) {
        // Each file goes to the missing or the present list, and the separator is added only after
        // a list's first entry.
        std::string& list = DataFileExists(file) ? present : missing;
        list += (list.empty() ? "" : ", ") + std::string(file);
    }
    if (!missing.empty())
        initFailure += ": missing " + missing;
    else if (!present.empty())
        initFailure += " reading " + present;
    return result;
}

// Always returns 1, the value Tick hands back for a frame that drew nothing.
int Application::WaitForInput(int milliseconds)
{
    if (hwnd)
        hwnd->WaitForInput(milliseconds);
    return 1;
}

// Returns 1 for a skipped frame, a failing HRESULT from the device check, or otherwise Render's
// result.
int Application::Tick()
{
    if (!initialised)
        return 1;
    // While inactive or minimised, it waits longer and resyncs the clock on each call instead of
    // advancing it.
    if (!active || (hwnd && hwnd->IsMinimised())) {
        WaitForInput(InactiveWait);
        clock.Resync();
        return 1;
    }
    clock.Advance();
    double now = GameTime(clock).Milliseconds();
    double elapsed = now - lastFrameTime;
    // Example: last frame at 1000 ms and now 1012 ms gives elapsed 12, under 20, so it waits 8 ms
    // and returns 1. lastFrameTime starts at -1000, so the first frame always draws.
    if (elapsed < FrameInterval)
        return WaitForInput(static_cast<int>(FrameInterval) - static_cast<int>(elapsed));
    lastFrameTime = now;

    HRESULT result = CheckDevice();
    if (FAILED(result))
        return result;
    display.Update();
    // Mode 0 ticks the world map and modes 1 and 2 update the battle; in mode -1 nothing is
    // updated.
    if (mode == 0)
        worldMap.Tick();
    else if (mode == 1 || mode == 2)
        battle.Update();
    return Render();
}

// Returns 1 before Init completes and E_PENDING while there is no device.
HRESULT Application::Render()
{
    if (!initialised)
        return 1;
    GfxDevice* device = display.Device();
    if (!device)
        return E_PENDING;
    // A lost device has its resources dropped before CheckDevice, which drops them again if the
    // check fails.
    if (display.IsLost())
        ReleaseDeviceResources();
    HRESULT result = CheckDevice();
    if (FAILED(result))
        return result;
    if (FAILED(result = display.BeginScene(true)))
        return result;

    TransformSaver worldSaver(*device, GfxTransform::World);
    // Shake amplitude a offsets each axis by Random()*a/RandomMax - a/2. With a = 4 and Random()
    // at half of RandomMax, the offset is 2 - 2 = 0.
    float a = display.GetShake();
    if (a > 0.0f) {
        float z = static_cast<float>(Random()) * a / static_cast<float>(RandomMax) - a / 2.0f;
        float y = static_cast<float>(Random()) * a / static_cast<float>(RandomMax) - a / 2.0f;
        float x = static_cast<float>(Random()) * a / static_cast<float>(RandomMax) - a / 2.0f;
        worldSaver.Set(ToGfxMatrix(ToMatrix(worldSaver.Saved()) * Matrix::Translation(x, y, z)));
    }

    SceneTransformSaver scene(*device);
    // The camera target and the shake move into the view so that models can
    // set their own world transforms.
    scene.view.Set(GfxMultiply(device->GetTransform(GfxTransform::World), scene.view.Saved()));
    scene.world.Set(GfxMatrix());

    if (mode == 0)
        worldMap.Draw(display);
    else if (mode == 1 || mode == 2)
        battle.Draw(display, mouse);

    // Windows are drawn in every mode, after the world map or battle.
    result = windows.DrawAll(device, mouse);
    if (FAILED(result)) {
        // Close the scene so that the next frame can begin one; this frame is not shown.
        display.EndScene();
        return result;
    }
    if (FAILED(result = display.EndScene()))
        return result;
    display.Present();
    return S_OK;
}

// Returns false when already in the mode, so the clearing runs only on a real change. Only a
// switch to -1 also empties the event queue.
bool Application::SetMode(int newMode)
{
    if (newMode == mode)
        return false;
    events.ClearTriggers();
    if (newMode == -1)
        events.ClearQueue();
    windows.CloseAll();
    battle.Clear();
    worldMap.Reset();
    gameData.ClearTransientFlags();
    display.ClearTransitions();
    // Must be set before GetActiveLand below, which picks the world map's land for 0 and the
    // battle land for any other value, -1 included.
    mode = newMode;
    // Each mode's flag is set after the transient flags were cleared above.
    if (mode == 0)
        gameData.SetFlag("m_world", 1);
    else if (mode == 1)
        gameData.SetFlag("m_battle", 1);
    else if (mode == 2)
        gameData.SetFlag("m_event", 1);
    display.SetBounds(GetActiveLand().Bounds());
    windows.ShowFieldWindow(mode);
    battle.SetMode(mode);
    worldMap.OnModeChange(mode);
    return true;
}

void Application::DropBattle()
{
    // Waiting commands are not saved, and the mode stays when the load script
    // changes none: the battle's Count or Timer would act on the next step,
    // and the nodes queued behind its balloons when they close, in the game
    // just loaded. What the load script itself queues comes afterwards.
    if (mode == 1 || mode == 2) {
        events.ClearTriggers();
        events.ClearQueue();
    }
    battle.Clear();
}

// Resets game data, switches to mode -1 and reruns the game-start script; always returns true.
bool Application::Restart()
{
    gameData.Reset();
    SetMode(-1);
    events.RunFile("Event/GameStart.xml");
    return true;
}

// Does nothing until Init succeeds; with redraw it renders one frame at once.
void Application::ApplyConfig(bool redraw)
{
    if (!initialised)
        return;
    display.SetZoomScale(config.scale, false);
    bgm.SetVolumeOffset(config.bgmVol);
    soundEffects.SetVolume(config.soundVol);
    if (redraw)
        Redraw();
}

// The windows get the device broadcast first, then music, display resources, hub caches and sound
// buffers are emptied; always returns true.
bool Application::ClearCaches()
{
    windows.Broadcast(display.Device());
    bgm.ClearCache();
    display.DiscardResources();
    resources.ClearAll();
    soundEffects.ReleaseBuffers();
    return true;
}

void Application::ReleaseDeviceResources()
{
    display.DiscardResources();
    windows.Broadcast(display.Device());
}

HRESULT Application::CheckDevice()
{
    HRESULT result = display.CheckDevice(false);
    if (FAILED(result))
        ReleaseDeviceResources();
    return result;
}

// If SetPixelAdjust returns the requested offset, nothing is released and false is returned; any
// other value releases device resources and returns true.
bool Application::SetAdjust(float offset)
{
    if (SetPixelAdjust(offset) == offset)
        return false;
    ReleaseDeviceResources();
    return true;
}

bool Application::Redraw()
{
    Render();
    return true;
}

// The world map's land for mode 0, the battle land for every other mode, -1 included.
LandScape& Application::GetActiveLand()
{
    if (mode == 0)
        return worldMap.GetLand();
    return battle.GetBattleLand();
}

Display* GetDisplay()
{
    return theApplication ? &theApplication->display : nullptr;
}

GameData* GetGameData()
{
    return theApplication ? &theApplication->gameData : nullptr;
}

Battle* GetBattle()
{
    return theApplication ? &theApplication->battle : nullptr;
}

EventEngine* GetEventEngine()
{
    return theApplication ? &theApplication->events : nullptr;
}

SoundEffects* GetSoundEffects()
{
    return theApplication ? &theApplication->soundEffects : nullptr;
}

BattleLand* GetBattleLand()
{
    return theApplication ? &theApplication->battle.GetBattleLand() : nullptr;
}

GameWindowManager* GetWindowManager()
{
    return theApplication ? &theApplication->windows : nullptr;
}

WorldMap* GetWorldMap()
{
    return theApplication ? &theApplication->worldMap : nullptr;
}

ItemManager* GetItemManager()
{
    return theApplication ? &theApplication->items : nullptr;
}

// Returns false with no sound while either subsystem is unavailable; a null key is looked up as an
// empty one.
bool ShowSystemMsg(const char* key)
{
    SoundEffects* sound = GetSoundEffects();
    GameWindowManager* windows = GetWindowManager();
    if (!sound || !windows)
        return false;
    sound->Play("sysinfo", sound->ListenerPosition());
    return windows->ShowPopupMsg(nullptr, GetResourceHub()->GetSystemMsg(key ? key : ""));
}

} // namespace vorn2
