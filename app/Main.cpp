/*
 * Starts the game with OpenGL graphics and a splash, reports any failure at start-up, and runs the
 * main loop until the application asks to quit.
 */
#include "app/Application.h"
#include "app/GameStartup.h"
#include "app/PlatformMainWindow.h"
#include "app/Splash.h"
#include "app/SplashWindowPresenter.h"
#include "platform/audio/Audio.h"
#include "platform/gfx/gl/GlGfx.h"
#include "platform/window/Window.h"

#include <cstdio>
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
        // Takes every waiting event without blocking and stops early if one of them asks to quit.
        while (!app.QuitRequested() && window.NextEvent(event, 0))
            app.HandleEvent(event);
        // Settings messages from other copies are handled once per pass, after the window events
        // and before the tick.
        app.GetInstanceGuard().Poll();
        if (app.QuitRequested())
            break;
        app.Tick();
    }
}

int Run()
{
    // The splash outlives the game whose start-up it shows.
    SplashWindowPresenter splashWindow;
    Splash splash(&splashWindow);
    RunningGame game;
    StartupOptions options;
    options.graphics = CreateGlGfxSystem;
    options.splash = &splash;
    std::string error;
    switch (StartGame(options, game, error)) {
    case StartupOutcome::Started:
        break;
    case StartupOutcome::AnotherCopyRuns:
        // A later copy exits with success once the first copy has been asked to come forward.
        return 0;
    case StartupOutcome::NoWindow:
        // Only a window failure gets a message box; the other failures go to stderr.
        ShowMessageBox(error, "Vorn2", MessageBoxIcon::Error);
        return ExitStartupFailed;
    case StartupOutcome::SystemFileRefused:
    case StartupOutcome::InitFailed:
        std::fprintf(stderr, "vorn2: start-up failed: %s\n", error.c_str());
        return ExitStartupFailed;
    }
    RunMessageLoop(*game.app, *game.screenWindow);
    return 0;
}

} // namespace

int main()
{
    audio::QuietenLibraryLogs();
    return Run();
}
