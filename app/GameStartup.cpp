/*
 * Builds the application step by step, and each step runs only if the ones before it succeeded. On
 * any failure the whole running game is cleared, so the caller never holds a half-started one.
 */
#include "app/GameStartup.h"

#include "platform/window/Window.h"

namespace vorn2 {

StartupOutcome StartGame(const StartupOptions& options, RunningGame& game, std::string& error)
{
    // The timer is installed before the application is constructed.
    SetTimerSource(options.timer);
    game.app = std::make_unique<Application>();
    game.app->SetSplash(options.splash);

    StartupOutcome outcome = StartupOutcome::Started;
    // A later copy is refused here; IsFirst has already asked the first copy to come to the front.
    if (!game.app->GetInstanceGuard().IsFirst()) {
        error = "another copy runs on this game folder";
        outcome = StartupOutcome::AnotherCopyRuns;
    } else if (!game.app->LoadSystem("System/System.xml")) {
        error = "System/System.xml cannot be read or has no name";
        outcome = StartupOutcome::SystemFileRefused;
    } else if (options.screenWindow) {
        WindowSettings settings;
        settings.title = game.app->SystemName();
        settings.clientWidth = game.app->GetConfig().width;
        settings.clientHeight = game.app->GetConfig().height;
        settings.resizable = !game.app->WindowLock();
        std::unique_ptr<Window> window = Window::Create(settings, error);
        if (window) {
            game.screenWindow = std::make_unique<PlatformMainWindow>(std::move(window));
        } else {
            error = "the main window cannot be opened: " + error;
            outcome = StartupOutcome::NoWindow;
        }
    }
    if (outcome == StartupOutcome::Started) {
        // With no screen window and no chooser, Init gets a null window.
        MainWindow* window = options.chooseWindow ? options.chooseWindow(game.screenWindow.get())
                                                  : game.screenWindow.get();
        game.app->GetD3D().SetFactory(options.graphics);
        if (FAILED(game.app->Init(window))) {
            error = game.app->InitFailure();
            outcome = StartupOutcome::InitFailed;
        }
    }
    if (outcome != StartupOutcome::Started) {
        // The application is released before its window, the same order the RunningGame destructor
        // keeps.
        game.app.reset();
        game.screenWindow.reset();
    }
    return outcome;
}

} // namespace vorn2
