/*
 * Registers the event-script commands that show messages, titles, panels and results, and those
 * that drive the shop, camera, sound and caches. The seven window commands share one class that
 * holds a command name and a plain function and passes each element on to the window manager. The
 * other four are classes that call PresentationServices. Every command keeps references to the
 * manager and services it was built with, so both must outlive the registered commands. Execute
 * returns the show function's result or true, except Cache, which returns false when caching is
 * off.
 */
#include "ui/messages/PresentationCommands.h"

#include "events/EventEngine.h"
#include "events/ScriptCommand.h"
#include "roster/ItemManager.h"
#include "ui/GameWindowManager.h"
#include "ui/WindowHost.h"

#include <memory>

namespace vorn2 {

namespace {

// Milliseconds used for every camera move of a ZoomIn element that has no life attribute.
constexpr double DefaultZoomLife = 500.0;

// The speaker or target of an element: the first unit named "name", else the
// unit with the id "id"; none outside a battle.
RefPtr<WindowUnit> FindUnit(GameWindowManager& windows, const XmlNode& element)
{
    // The name lookup always runs first; the id is consulted only when that finds nothing and an
    // id attribute exists, so a name match wins over an id.
    BattleService& battle = windows.Host().Battle();
    RefPtr<WindowUnit> unit = battle.UnitByName(element.GetAttr("name"));
    if (!unit && element.HasAttr("id"))
        unit = battle.UnitById(element.GetAttrInt("id"));
    return unit;
}

// A command that only hands its element to the window manager.
class WindowCommand : public ScriptCommand {
public:
    using Show = bool (*)(GameWindowManager& windows, const XmlNode& element);

    // The name is kept as a pointer, so it must stay valid as long as the command; the
    // registrations pass string literals.
    WindowCommand(GameWindowManager& windows, const char* name, Show show) : windows(windows), name(name), show(show)
    {}
    bool Execute(const VarXmlNode& element, EventHost&) override { return show(windows, element); }
    const char* Name() const override { return name; }

private:
    GameWindowManager& windows;
    const char* name;
    Show show;
};

bool ShowMsg(GameWindowManager& windows, const XmlNode& element)
{
    // A null unit is passed on as it is when neither name nor id finds one.
    return windows.ShowSelectMsg(FindUnit(windows, element).Get(), element);
}

bool ShowPopup(GameWindowManager& windows, const XmlNode& element)
{
    return windows.ShowPopupMsgXml(FindUnit(windows, element).Get(), element);
}

bool ShowTitle(GameWindowManager& windows, const XmlNode& element)
{
    return windows.ShowTitle(element);
}

bool ShowPowered(GameWindowManager& windows, const XmlNode& element)
{
    return windows.ShowPowered(element);
}

bool ShowResult(GameWindowManager& windows, const XmlNode& element)
{
    // The battle's result values are loaded before any window is built, which matters to a window
    // that copies them when made, as ResultWindow does.
    windows.Host().Battle().LoadResult(element);
    // Without msg no window opens and the command still succeeds.
    if (!element.HasAttr("msg"))
        return true;
    return windows.ShowResult(element);
}

bool RunTutorial(GameWindowManager& windows, const XmlNode& element)
{
    return windows.RunTutorialCommand(element);
}

// Raises the open command window of the element's name, else builds one from the element.
bool OpenCommandWindow(GameWindowManager& windows, const XmlNode& element)
{
    return windows.OpenCommandWindow(element);
}

class ShopCommand : public ScriptCommand {
public:
    explicit ShopCommand(PresentationServices& services) : services(services) {}
    bool Execute(const VarXmlNode& element, EventHost&) override
    {
        ItemManager& shop = services.Shop();
        // An empty list would read as one empty token, which empties the stock.
        const std::string items = element.GetAttr("items");
        if (!items.empty())
            shop.SetShopItems(items);
        // An empty employ list is skipped as well; a non-empty one is set with the Pasons table.
        const std::string employ = element.GetAttr("employ");
        if (!employ.empty())
            shop.SetEmployList(employ, services.Pasons());
        return true;
    }
    const char* Name() const override { return "Shop"; }

private:
    PresentationServices& services;
};

class ZoomInCommand : public ScriptCommand {
public:
    ZoomInCommand(GameWindowManager& windows, PresentationServices& services) : windows(windows), services(services) {}
    bool Execute(const VarXmlNode& element, EventHost&) override
    {
        // One life applies to every camera move of this element.
        const double life = element.HasAttr("life") ? element.GetAttrFloat("life") : DefaultZoomLife;
        // Zoom, angle, focus and position each act only when their attribute is present, in that
        // order.
        if (element.HasAttr("zoom"))
            services.ZoomTo(element.GetAttrFloat("zoom"), life);
        if (element.HasAttr("angle"))
            services.TiltTo(element.GetAttrFloat("angle"), life);
        // While a balloon waits the camera travels to the speaker; otherwise it jumps.
        const bool travel = windows.HasBlocking();
        const std::string name = element.GetAttr("name");
        // A non-empty name wins over an id; a failed focus is ignored and the command still
        // returns true.
        if (!name.empty())
            services.FocusUnitNamed(name, life, travel);
        else if (element.HasAttr("id"))
            services.FocusUnitById(element.GetAttrInt("id"), life, travel);
        // The pos text is passed on as given, in the "x/y/z" form the services expect.
        const std::string position = element.GetAttr("pos");
        if (!position.empty())
            services.MoveCameraTo(position, life);
        return true;
    }
    const char* Name() const override { return "ZoomIn"; }

private:
    GameWindowManager& windows;
    PresentationServices& services;
};

class SoundCommand : public ScriptCommand {
public:
    explicit SoundCommand(PresentationServices& services) : services(services) {}
    bool Execute(const VarXmlNode& element, EventHost&) override
    {
        const std::string music = element.GetAttr("bgm");
        if (!music.empty())
            services.PlayMusic(music);
        const std::string wave = element.GetAttr("wave");
        if (!wave.empty())
            services.PlayWave(wave);
        return true;
    }
    const char* Name() const override { return "Sound"; }

private:
    PresentationServices& services;
};

class CacheCommand : public ScriptCommand {
public:
    explicit CacheCommand(PresentationServices& services) : services(services) {}
    bool Execute(const VarXmlNode& element, EventHost&) override
    {
        // With caching off nothing is preloaded or cleared, and the command reports false.
        if (services.CachingOff())
            return false;
        struct Preload {
            const char* attribute;
            CacheKind kind;
        };
        // Each attribute feeds one cache, so one element can preload into several caches.
        static constexpr Preload preloads[] = {
            {"bgm", CacheKind::Music},  {"tex", CacheKind::CharaDefs}, {"texpath", CacheKind::Images},
            {"poly", CacheKind::Models}, {"wave", CacheKind::Waves},    {"xml", CacheKind::Documents},
        };
        for (const Preload& preload : preloads) {
            const std::string name = element.GetAttr(preload.attribute);
            if (!name.empty())
                services.Preload(preload.kind, name);
        }
        // Clearing runs after the same element's preloads have been queued.
        Clear(element.GetAttr("clear"));
        return true;
    }
    const char* Name() const override { return "Cache"; }

private:
    // An empty or unknown value clears nothing; "tex" clears five caches, from polygon models
    // through images.
    void Clear(const std::string& what)
    {
        if (what == "vram") {
            services.Clear(CacheKind::Device);
        } else if (what == "bgm") {
            services.Clear(CacheKind::Music);
        } else if (what == "tex") {
            for (CacheKind kind :
                 {CacheKind::Models, CacheKind::CharaDefs, CacheKind::Faces, CacheKind::PlaneSets, CacheKind::Images})
                services.Clear(kind);
        } else if (what == "wave") {
            services.Clear(CacheKind::Waves);
        } else if (what == "xml") {
            services.Clear(CacheKind::Documents);
        } else if (what == "all") {
            services.Clear(CacheKind::All);
        }
    }

    PresentationServices& services;
};

} // namespace

// Each command is handed to the engine as a unique_ptr, so the engine owns it; the window
// commands' names are the literals given here.
void RegisterPresentationCommands(EventEngine& engine, GameWindowManager& windows, PresentationServices& services)
{
    engine.Register(std::make_unique<WindowCommand>(windows, "Msg", ShowMsg));
    engine.Register(std::make_unique<WindowCommand>(windows, "Popup", ShowPopup));
    engine.Register(std::make_unique<WindowCommand>(windows, "Title", ShowTitle));
    engine.Register(std::make_unique<WindowCommand>(windows, "Powered", ShowPowered));
    engine.Register(std::make_unique<WindowCommand>(windows, "Result", ShowResult));
    engine.Register(std::make_unique<WindowCommand>(windows, "Window", OpenCommandWindow));
    engine.Register(std::make_unique<WindowCommand>(windows, "Tutorial", RunTutorial));
    engine.Register(std::make_unique<ShopCommand>(services));
    engine.Register(std::make_unique<ZoomInCommand>(windows, services));
    engine.Register(std::make_unique<SoundCommand>(services));
    engine.Register(std::make_unique<CacheCommand>(services));
}

} // namespace vorn2
