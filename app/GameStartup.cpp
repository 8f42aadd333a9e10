#include "app/GameStartup.h"

#include "platform/window/Window.h"

#include <cstdio>

namespace vorn2 {

StartupOutcome StartGame(const StartupOptions& options, RunningGame& game, std::string& error)
{
    SetTimerSource(options.timer);
    game.app = std::make_unique<Application>();
    game.app->SetSplash(options.splash);

    StartupOutcome outcome = StartupOutcome::Started;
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
        if (window)
            game.screenWindow = std::make_unique<PlatformMainWindow>(std::move(window));
        else
            outcome = StartupOutcome::NoWindow;
    }
    if (outcome == StartupOutcome::Started) {
        MainWindow* window = options.chooseWindow ? options.chooseWindow(game.screenWindow.get())
                                                  : game.screenWindow.get();
        game.app->GetD3D().SetFactory(options.graphics);
        HRESULT result = game.app->Init(window);
        if (FAILED(result)) {
            char code[16];
            std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(result));
            error = std::string("the application failed to initialise (") + code + ")";
            outcome = StartupOutcome::InitFailed;
        }
    }
    if (outcome != StartupOutcome::Started) {
        game.app.reset();
        game.screenWindow.reset();
    }
    return outcome;
}

} // namespace vorn2
