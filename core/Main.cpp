/*
 * Program entry: creates the splash and the application, returns 0 at once for a later copy, loads
 * the system file, opens the main window sized from the configuration, installs the GL graphics
 * factory, initialises the application and runs the loop. Each start-up failure returns 1.
 */
#include "core/Application.h"
#include "core/PlatformMainWindow.h"
#include "core/Splash.h"
#include "platform/gfx/gl/GlGfx.h"
#include "platform/window/Window.h"

#include <memory>
#include <string>

using namespace vorn2;

namespace {

// Start-up failures that leave the program.
constexpr int ExitStartupFailed = 1;

// Runs the message loop: every waiting event, then one tick, until the window goes.
void RunMessageLoop(Application& app, PlatformMainWindow& window)
{
    while (!app.QuitRequested()) {
        WindowEvent event;
        while (!app.QuitRequested() && window.NextEvent(event, 0))
            app.HandleEvent(event);
        // Messages from later copies are taken once per turn, after the events and before the
        // tick.
        app.GetInstanceGuard().Poll();
        // A quit caused by an event or a message skips the tick of that turn.
        if (app.QuitRequested())
            break;
        app.Tick();
    }
}

int Run()
{
    Splash splash;
    // Declared before the application so that the device goes before its window.
    std::unique_ptr<PlatformMainWindow> window;
    auto app = std::make_unique<Application>();
    app->SetSplash(&splash);

    // Checked before anything is loaded, so a later copy exits with 0 after asking the first copy
    // to come to the front.
    if (!app->GetInstanceGuard().IsFirst())
        return 0;
    if (!app->LoadSystem("System/System.xml"))
        return ExitStartupFailed;

    WindowSettings settings;
    settings.title = app->SystemName();
    settings.clientWidth = app->GetConfig().width;
    settings.clientHeight = app->GetConfig().height;
    // A locked window size makes the window not resizable.
    settings.resizable = !app->WindowLock();
    std::string error;
    std::unique_ptr<Window> platformWindow = Window::Create(settings, error);
    if (!platformWindow) {
        ShowMessageBox(error, "Vorn2", MessageBoxIcon::Error);
        return ExitStartupFailed;
    }
    window = std::make_unique<PlatformMainWindow>(std::move(platformWindow));
    // The factory must be set before Init, which receives the window.
    app->GetD3D().SetFactory(CreateGlGfxSystem);
    if (FAILED(app->Init(window.get())))
        return ExitStartupFailed;

    RunMessageLoop(*app, *window);
    return 0;
}

} // namespace

int main()
{
    return Run();
}
