/*
 * Fakes the game services that windows and the event engine reach, so window tests run without a
 * battle, a world map or real images. FakeWindowHost serves both WindowHost and EventHost from
 * public fields that tests set directly: the clock, the mouse, the plane, face and image tables,
 * and the scripts. It records sounds, camera moves and posts for later checks. FakeBattle and
 * FakeWorldMap log mouse events and answer from fields. WindowFixture ties a GameWindowManager to
 * the host, registers the window slash groups with the host's engine, and opens TestWindows that
 * write into its log.
 */
#pragma once

#include "platform/MouseEvent.h"
#include "data/ItemTable.h"
#include "data/SkillTable.h"
#include "events/EventEngine.h"
#include "events/EventHost.h"
#include "roster/ItemManager.h"
#include "graphics/Canvas.h"
#include "graphics/PlaneSet.h"
#include "platform/gfx/null/NullGfx.h"
#include "state/GameData.h"
#include "state/StateTestSupport.h"
#include "support/FakeImages.h"
#include "ui/BaseWindow.h"
#include "ui/GameWindowManager.h"
#include "ui/WindowCommands.h"
#include "ui/WindowHost.h"
#include "xml/XmlNode.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vorn2::tests {

// Every answer comes from a public field a test sets; calls that change state write into those
// same fields.
class FakeBattle : public BattleService {
public:
    std::atomic<int32_t>* PauseCounter() override { return &pause; }
    RefPtr<WindowUnit> UnitById(int) override { return nullptr; }
    bool OnMouse(MouseEvent& event) override
    {
        // Entries read "battle" followed by the event type's number.
        log.push_back("battle " + std::to_string(static_cast<int>(event.type)));
        // Lets a test make the battle claim a drag it was handed.
        if (startDrag)
            event.dragging = true;
        return answer;
    }
    // Ignores the position and reports landType and landName, returning editing.
    bool EditedLandType(float, float, int& number, std::string& name) override
    {
        number = landType;
        name = landName;
        return editing;
    }
    void CollectMapUnits(std::vector<MapUnit>& units) override { units = mapUnits; }
    RefPtr<WindowUnit> UnitByName(const std::string& name) override
    {
        auto found = namedUnits.find(name);
        return found == namedUnits.end() ? nullptr : found->second;
    }
    bool UnitHeadOnScreen(WindowUnit&, int& x, int& y) override
    {
        x = headX;
        y = headY;
        return headShown;
    }
    bool UnitFocusPoint(WindowUnit&, Vec3&) override { return false; }
    double BattleTime() override { return time; }
    bool LoadResult(const XmlNode&) override
    {
        ++resultLoads;
        return true;
    }
    BattleResultValues Result() override { return result; }
    RefPtr<WindowUnit> CurrentUnit() override { return current; }
    // The unit is stored even when null; the result says only whether one was given.
    bool SetCurrent(WindowUnit* unit) override
    {
        current = unit;
        return unit != nullptr;
    }
    bool LookAtUnit(WindowUnit* unit) override
    {
        // Records ids in call order; a null unit is not recorded and yields false.
        if (unit)
            lookedAt.push_back(unit->Id());
        return unit != nullptr;
    }
    bool PatyMembers(int id, std::vector<RefPtr<WindowUnit>>& units) override
    {
        auto found = patys.find(id);
        // An unknown id clears the output and returns false.
        units = found == patys.end() ? std::vector<RefPtr<WindowUnit>>() : found->second;
        return found != patys.end();
    }
    BattleControlState ControlState() override { return control; }
    // Command mode can turn on only while a unit is current; without one, the mode is set to
    // false. The new mode is returned.
    bool ToggleCommandMode() override { return control.commandMode = current && !control.commandMode; }
    // Flips the flag and returns its new value, as ToggleFast does.
    bool ToggleStop() override { return control.stopped = !control.stopped; }
    bool ToggleFast() override { return control.fast = !control.fast; }

    // PauseCounter hands out this counter's address, so pauses made through it show up here.
    std::atomic<int32_t> pause{0};
    RefPtr<WindowUnit> current;
    std::vector<int> lookedAt;
    std::map<int, std::vector<RefPtr<WindowUnit>>> patys;
    BattleControlState control;
    std::vector<std::string> log;
    std::map<std::string, RefPtr<WindowUnit>> namedUnits;
    double time = 0.0;
    int resultLoads = 0;
    BattleResultValues result;
    bool answer = true;
    bool startDrag = false;
    bool editing = false;
    // Where a bound unit's head is on the screen, when shown.
    bool headShown = false;
    int headX = 0;
    int headY = 0;
    int landType = 0;
    std::string landName;
    std::vector<MapUnit> mapUnits;
};

class FakeWorldMap : public WorldMapService {
public:
    bool OnMouse(MouseEvent& event) override
    {
        // Logs the event type's number and always reports the event as handled.
        log.push_back("world " + std::to_string(static_cast<int>(event.type)));
        return true;
    }
    std::vector<std::string> log;
};

// Plane files that never find an image or another plane file.
class NoPlaneFiles : public PlaneSources {
public:
    std::shared_ptr<GfxTexture> ImageTexture(const std::string&) override { return nullptr; }
    RefPtr<SharedPlaneSet> PlaneSetFile(const std::string&) override { return nullptr; }
};

// The game as the windows and the event engine see it, on a 640 x 480 null
// device unless the test gives another, with a game clock the test sets and
// scripts held in memory.
class FakeWindowHost : public WindowHost, public EventHost {
public:
    // nullDevice is declared before device, so device gets a pointer to an object that already
    // exists. Tests may repoint device to another one; the null device stays owned here either
    // way.
    FakeWindowHost() : nullDevice(MakeNullDevice()), device(nullDevice.get()), engine(this) {}

    GfxDevice* Device() override { return device; }
    void ScreenSize(int& width, int& height) override
    {
        // Read from the current device, so replacing device also changes the screen size.
        GfxPresentParams params = device->GetPresentParams();
        width = static_cast<int>(params.backBufferWidth);
        height = static_cast<int>(params.backBufferHeight);
    }
    double Now() override { return now; }
    const MouseEvent& Mouse() override { return mouse; }
    // Names are kept in the order played.
    void PlaySound(std::string_view name) override { sounds.emplace_back(name); }
    bool PostInputRefresh() override
    {
        // Counts posts and reports each one as accepted, as PostCloseWindow does.
        ++refreshes;
        return true;
    }
    bool PostCloseWindow() override
    {
        ++closePosts;
        return true;
    }
    EventEngine& Events() override { return engine; }
    GameData& Game() override { return game; }
    const ItemTable& Items() override { return items; }
    const ItemManager& ItemRules() override { return itemRules; }
    const SkillTable& Skills() override { return skills; }
    PlaneSources& PlaneFiles() override { return noPlaneFiles; }
    TexRect FindSystemPlane(std::string_view name) override
    {
        auto found = planes.find(std::string(name));
        return found == planes.end() ? TexRect() : found->second;
    }
    BattleService& Battle() override { return battle; }
    WorldMapService& WorldMap() override { return world; }
    Display* Camera() override { return display; }
    LandView* ActiveLand() override { return land; }
    TexRect FindFace(const std::string& name) override { return Lookup(faces, name); }
    TexRect FindImage(const std::string& path) override { return Lookup(images, path); }
    // Entries read "push" or "pop" with the milliseconds cut to an int, e.g. 250.7 gives "push
    // 250"; the focus point is ignored.
    void PushCameraFocus(const Vec3&, double milliseconds) override
    {
        camera.push_back("push " + std::to_string(static_cast<int>(milliseconds)));
    }
    void PopCameraFocus(double milliseconds) override
    {
        camera.push_back("pop " + std::to_string(static_cast<int>(milliseconds)));
    }
    Vec3 ParseLandPosition(const std::string&) override { return Vec3{}; }
    static TexRect Lookup(const std::map<std::string, TexRect>& table, const std::string& name)
    {
        auto found = table.find(name);
        return found == table.end() ? TexRect() : found->second;
    }

    // An unknown path gives an empty node; a known one parses the stored text afresh on each call.
    XmlNode GetDocument(std::string_view path) override
    {
        XmlNode root;
        auto script = scripts.find(std::string(path));
        if (script != scripts.end())
            root.LoadXml(script->second);
        return root;
    }
    void ResyncClock() override {}
    // Zero until manager is set, which WindowFixture does.
    int BlockingWindowCount() override { return manager ? manager->BlockingCount() : 0; }
    bool SetMode(int) override { return false; }
    bool IsRollBelow(int) override { return false; }

    std::unique_ptr<NullGfxDevice> nullDevice;
    NoPlaneFiles noPlaneFiles;
    GfxDevice* device;
    EventEngine engine;
    // Persons the roster may hold, by id.
    test::FakeServices services;
    // services is declared just above, so it exists before game takes its address.
    GameData game{&services};
    ItemTable items;
    ItemManager itemRules;
    SkillTable skills;
    FakeBattle battle;
    FakeWorldMap world;
    MouseEvent mouse;
    double now = 0.0;
    int refreshes = 0;
    int closePosts = 0;
    std::vector<std::string> sounds;
    std::map<std::string, TexRect> planes;
    std::map<std::string, TexRect> faces;
    std::map<std::string, TexRect> images;
    std::vector<std::string> camera;
    std::map<std::string, std::string> scripts;
    // These three stay null unless a test sets them.
    GameWindowManager* manager = nullptr;
    Display* display = nullptr;
    LandView* land = nullptr;
};

// A window of any kind name that writes what happens to it into a log.
class TestWindow : public BaseWindow {
public:
    // Each window starts at 100 x 50 on the given layer.
    explicit TestWindow(std::string kind = "Test", int windowLayer = 0, std::vector<std::string>* log = nullptr)
        : kind(std::move(kind)), log(log)
    {
        layer = windowLayer;
        width = 100;
        height = 50;
    }

    const char* ClassName() const override { return kind.c_str(); }
    HRESULT Draw(Canvas&, WindowManager& manager) override
    {
        Note("draw");
        // Closing from inside Draw goes through Notify with no device, so the log shows "draw" and
        // then "notify" with the close code.
        if (closeInDraw)
            Notify(nullptr, manager, NotifyClose);
        return S_OK;
    }
    HRESULT DrawHover(Canvas&, WindowManager&, const MouseEvent&) override
    {
        Note("hover");
        return S_OK;
    }
    bool OnMouse(WindowManager& manager, MouseEvent& event) override
    {
        Note("mouse " + std::to_string(static_cast<int>(event.type)));
        // When set, the test's handler replaces the base handling entirely.
        return onMouse ? onMouse(manager, event) : BaseWindow::OnMouse(manager, event);
    }
    bool OnRightDown(WindowManager&, MouseEvent&) override { return takesRightDown; }
    HRESULT Notify(GfxDevice* device, WindowManager& manager, int code) override
    {
        Note("notify " + std::to_string(code));
        return BaseWindow::Notify(device, manager, code);
    }
    HRESULT Paint(GfxDevice*, WindowManager&) override
    {
        Note("paint");
        return S_OK;
    }
    bool SetValue(const Value& value) override
    {
        values.push_back(value.AsText());
        return true;
    }
    // Tells parameters apart unless it answers false to every one.
    bool TestValue(const Value& value) override
    {
        // True only when the last value stored has the same text; with nothing stored yet, it
        // answers false.
        return !alwaysDifferent && !values.empty() && values.back() == value.AsText();
    }

    void Note(const std::string& what)
    {
        // Entries read kind, a space and the event, e.g. "Test paint"; without a log nothing is
        // kept.
        if (log)
            log->push_back(kind + " " + what);
    }

    std::string kind;
    std::vector<std::string>* log;
    std::vector<std::string> values;
    std::function<bool(WindowManager&, MouseEvent&)> onMouse;
    bool closeInDraw = false;
    bool alwaysDifferent = false;
    bool takesRightDown = false;
};

inline MouseEvent MakeEvent(MouseEventType type, int x, int y)
{
    MouseEvent event;
    event.type = type;
    event.x = x;
    event.y = y;
    // Only LeftDown and LeftDblClk set leftDown; every other type leaves it false.
    event.leftDown = type == MouseEventType::LeftDown || type == MouseEventType::LeftDblClk;
    return event;
}

// The result of LoadXml is not checked, so a bad snippet yields whatever LoadXml left in the node.
inline XmlNode ParseXml(const std::string& text)
{
    XmlNode node;
    node.LoadXml(text);
    return node;
}

// A game window manager on the fake host, with layouts read from a snippet.
// A framed window with a caption and a text in a rectangle of its client area.
class TextPanel : public BaseWindow {
public:
    const char* ClassName() const override { return "Panel"; }
    HRESULT Paint(GfxDevice* device, WindowManager& manager) override
    {
        // Returns at once while renderTexture holds something, so painting happens only when it is
        // empty.
        if (!renderTexture.IsEmpty())
            return S_OK;
        TextureCanvas canvas;
        HRESULT result = PaintBackground(device, canvas, manager);
        if (FAILED(result))
            return result;
        DrawTagText(manager, "Panel", 8, 1);
        // Draws text in the default font inside textRect, in color 0xFFFFFFFF, after the
        // background and the "Panel" caption; its result becomes Paint's result.
        return manager.Fonts().DrawText("default", text.c_str(), textRect, 0, 0xFFFFFFFF);
    }

    std::string text;
    Rect textRect;
};

class WindowFixture {
public:
    WindowFixture()
    {
        // BlockingWindowCount on the host reads through this pointer.
        host.manager = &manager;
        RegisterWindowSlashGroups(host.engine.Slash(), manager);
    }
    // One slash command through the event language's dispatch.
    bool Slash(const std::string& text) { return host.RunSlashCommand(text); }
    void Define(const std::string& windowDefine) { manager.Definitions().Read(ParseXml(windowDefine)); }
    // The window writes into this fixture's log; the returned reference lets the test change its
    // fields after it is added.
    RefPtr<TestWindow> Open(const std::string& kind, int layer = 0)
    {
        RefPtr<TestWindow> window(new TestWindow(kind, layer, &log));
        manager.AddWindow(window.Get());
        return window;
    }
    // Kind names of the visible windows, front to back.
    std::vector<std::string> Order() const
    {
        std::vector<std::string> names;
        // Hidden windows are skipped, so a window that is open but hidden is missing from the
        // result.
        for (const RefPtr<BaseWindow>& window : manager.OpenWindows())
            if (!window->hidden)
                names.emplace_back(window->ClassName());
        return names;
    }

    FakeWindowHost host;
    // host is declared first, so it is fully constructed before the manager receives it.
    GameWindowManager manager{host};
    std::vector<std::string> log;
};

} // namespace vorn2::tests
