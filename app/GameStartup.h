#pragma once

#include "app/Application.h"
#include "app/PlatformMainWindow.h"
#include "graphics/D3DObject.h"
#include "platform/Clock.h"

#include <functional>
#include <memory>
#include <string>

namespace vorn2 {

class Splash;

// What a start differs in: the program runs on OpenGL in a screen window and
// the steady clock; the test harness on the null backend, without a window,
// on a clock it advances by hand.
struct StartupOptions {
    GfxSystemFactory graphics;
    // Without a screen window the application gets the window below only.
    bool screenWindow = true;
    // Null keeps the steady clock.
    TimerSource timer = nullptr;
    Splash* splash = nullptr;
    // The window the application talks to, given the screen window (null
    // without one); unset hands it the screen window itself.
    std::function<MainWindow*(PlatformMainWindow*)> chooseWindow;
};

enum class StartupOutcome { Started, AnotherCopyRuns, SystemFileRefused, NoWindow, InitFailed };

// The running game; the application goes before the window it draws into.
struct RunningGame {
    std::unique_ptr<PlatformMainWindow> screenWindow;
    std::unique_ptr<Application> app;

    RunningGame() = default;
    ~RunningGame() { app.reset(); }
    RunningGame(const RunningGame&) = delete;
    RunningGame& operator=(const RunningGame&) = delete;
};

// Starts the game on the current game folder as the program does: the
// single-instance check, "System/System.xml", the window, then Init.
// Anything but Started leaves no application behind; error tells what failed.
StartupOutcome StartGame(const StartupOptions& options, RunningGame& game, std::string& error);

} // namespace vorn2
