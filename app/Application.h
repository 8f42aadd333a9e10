#pragma once

#include "app/ApplicationBattleHost.h"
#include "app/ApplicationEventHost.h"
#include "app/ApplicationLandServices.h"
#include "app/ApplicationPresentation.h"
#include "app/ApplicationServices.h"
#include "app/ApplicationWindowHost.h"
#include "app/ApplicationWorldMapHost.h"
#include "app/Config.h"
#include "app/InstanceGuard.h"
#include "base/Result.h"
#include "battle/Battle.h"
#include "battle/EffectSystem.h"
#include "effects/BattleEffectField.h"
#include "effects/EffectManager.h"
#include "events/EventEngine.h"
#include "events/KeyEvents.h"
#include "graphics/D3DObject.h"
#include "graphics/Display.h"
#include "platform/GameClock.h"
#include "platform/MouseEvent.h"
#include "resources/HubCanvasResources.h"
#include "resources/ResourceHub.h"
#include "roster/ItemManager.h"
#include "sound/BgmPlayer.h"
#include "sound/SoundEffects.h"
#include "state/GameData.h"
#include "ui/GameWindowManager.h"
#include "world/WorldMap.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorn2 {

class MainWindow;
class Splash;

// Window styles kept from the desktop original: overlapped and visible,
// without the maximise box when the window is locked.
constexpr uint32_t WindowStyleNormal = 0x10CF0000;
constexpr uint32_t WindowStyleLocked = 0x10CE0000;

// The one object that owns every subsystem root; the entry point creates it,
// and the message loop feeds it window events and calls Tick.
class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    bool LoadSystem(std::string_view path);
    HRESULT Init(MainWindow* window);
    // Which step of the last Init failed and why; empty after a success.
    const std::string& InitFailure() const { return initFailure; }
    int Tick();
    HRESULT Render();
    bool SetMode(int newMode);
    bool Restart();
    // Empties the battle for a loaded game; in a battle mode also drops what
    // the battle left waiting: its waiting commands and queued script nodes.
    void DropBattle();
    void ApplyConfig(bool redraw);
    bool ClearCaches();
    void ReleaseDeviceResources();
    HRESULT CheckDevice();
    bool SetAdjust(float offset);
    bool Redraw();
    LandScape& GetActiveLand();
    bool IsFullscreen() const { return fullscreen; }

    // Window side: one event of the main window, in the order the window
    // layer delivers them; the answer tells whether it was handled.
    bool HandleEvent(const WindowEvent& event);
    // The settings channel's messages; ignored until initialised.
    bool HandleSettingsMessage(uint32_t kind, uint32_t value);
    bool Activate(bool isActive);
    HRESULT OnDropFile(const std::string& utf8Path);
    void OnSize(WindowSizeKind kind, int width, int height);
    bool OnMouse(WindowMouseMessage message, bool leftHeld, bool rightHeld, int wheelDelta);
    bool OnKeyDown(int key, bool repeat);
    bool PostInputRefresh();
    bool PostCloseWindow();
    // Destroying the main window ends the message loop.
    void DestroyWindow();
    bool QuitRequested() const { return quit; }

    void SetSplash(Splash* value) { splash = value; }

    int Mode() const { return mode; }
    bool IsInitialised() const { return initialised; }
    bool IsActive() const { return active; }
    const std::string& SystemName() const { return systemName; }
    uint32_t WindowStyle() const { return windowStyle; }
    bool WindowLock() const { return windowLock; }
    bool NoEx() const { return noex; }
    bool Mirror() const { return mirror; }
    double LastFrameTime() const { return lastFrameTime; }
    MouseEvent& Mouse() { return mouse; }
    GameClock& Clock() { return clock; }
    Config& GetConfig() { return config; }
    D3DObject& GetD3D() { return d3d; }
    Display& GetDisplayObject() { return display; }
    KeyEvents& GetKeyEvents() { return keyEvents; }
    BgmPlayer& GetBgm() { return bgm; }
    InstanceGuard& GetInstanceGuard() { return instanceGuard; }
    ResourceHub& GetResources() { return resources; }
    SoundEffects& SoundEffectsObject() { return soundEffects; }
    EffectManager& GetEffects() { return effects; }
    Splash* GetSplash() const { return splash; }

private:
    void ChooseTextureFormats();
    // Records the failure of a step of Init with the data files it reads,
    // naming those that are missing, and returns the result.
    HRESULT InitFailed(HRESULT result, std::string_view step, const std::vector<const char*>& dataFiles = {});
    void ToggleFullscreen();
    // The slash groups the application answers (battle, ex) and those of the
    // windows, the world map and the land editor.
    void RegisterSlashGroups();
    int WaitForInput(int milliseconds);

    int mode = -1;
    MouseEvent mouse;
    bool initialised = false;
    bool active = true;
    bool fullscreen = false;
    ApplicationServices stateServices{resources};
    GameData gameData{&stateServices};
    GameClock clock;
    InstanceGuard instanceGuard;
    ResourceHub resources;
    HubCanvasResources canvasResources{resources};
    Config config;
    D3DObject d3d;
    Display display;
    BgmPlayer bgm;
    SoundEffects soundEffects;
    ApplicationLandServices landServices{*this};
    ApplicationEventHost eventHost{*this};
    EventEngine events{&eventHost};
    ItemManager items;
    ApplicationWindowHost windowHost{*this};
    GameWindowManager windows{windowHost};
    ApplicationPresentation presentation{*this};
    ApplicationBattleHost battleHost{*this};
    Battle battle{battleHost};
    // The battle's effects; the battle reaches them through its effect face.
    BattleEffectField effectField{battle, resources.Polys(), soundEffects, display};
    EffectManager effects{effectField, AttackObjTable::DefaultPath};
    ApplicationWorldMapHost worldMapHost{*this};
    WorldMap worldMap{&worldMapHost, &resources.PlaneSets()};
    std::string systemName;
    KeyEvents keyEvents;
    double lastFrameTime = -1000.0;
    MainWindow* hwnd = nullptr;
    bool noex = false;
    bool windowLock = false;
    bool mirror = false;
    uint32_t windowStyle = WindowStyleNormal;
    int minWidth = 320;
    int minHeight = 240;

    Splash* splash = nullptr;
    bool quit = false;
    std::string initFailure;

    friend class ApplicationBattleHost;
    friend class ApplicationEventHost;
    friend class ApplicationWindowHost;
    friend class ApplicationWorldMapHost;
    friend Display* GetDisplay();
    friend GameData* GetGameData();
    friend Battle* GetBattle();
    friend EventEngine* GetEventEngine();
    friend SoundEffects* GetSoundEffects();
    friend BattleLand* GetBattleLand();
    friend GameWindowManager* GetWindowManager();
    friend WorldMap* GetWorldMap();
    friend ItemManager* GetItemManager();
};

// The one application; null before it is made and once its destruction began.
Application* GetApplication();

Display* GetDisplay();
GameData* GetGameData();
Battle* GetBattle();
EventEngine* GetEventEngine();
SoundEffects* GetSoundEffects();
BattleLand* GetBattleLand();
GameWindowManager* GetWindowManager();
WorldMap* GetWorldMap();
ItemManager* GetItemManager();

// Plays "sysinfo" and shows the system message of the key as a popup.
bool ShowSystemMsg(const char* key);

} // namespace vorn2
