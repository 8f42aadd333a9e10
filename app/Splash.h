#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace vorn2 {

// What draws the splash: shows the picture with the text (again when the
// text changes) or takes the window away. Called on the main thread.
class SplashPresenter {
public:
    virtual ~SplashPresenter() = default;
    // picture is empty when the built-in picture is to be used.
    virtual void Show(const std::filesystem::path& picture, const std::string& cp932Text) = 0;
    virtual void Hide() = 0;
};

// The loading splash: up while at least one scope is open, showing the text
// of the newest scope. Scopes may be opened on any thread; the window is
// drawn on the main thread, right away when a scope opens there, else at the
// next Pump.
class Splash {
public:
    // The thread that makes the splash is the one that draws it.
    explicit Splash(SplashPresenter* presenter = nullptr)
        : presenter(presenter), mainThread(std::this_thread::get_id())
    {
    }

    // Increases the count, replaces the text unless it is null.
    void Begin(const char* cp932Text);
    void End();
    // Brings the window up to date with the count and the text.
    void Pump();

    int Count() const;
    std::string Text() const;

private:
    mutable std::mutex lock;
    SplashPresenter* presenter;
    std::thread::id mainThread;
    int count = 0;
    std::string text;
    bool shown = false;
};

// Shows a text on the splash while it lives; nothing in full screen or
// without an application.
class SplashScope {
public:
    SplashScope(Splash* splash, const std::string& cp932Text);
    ~SplashScope();
    SplashScope(const SplashScope&) = delete;
    SplashScope& operator=(const SplashScope&) = delete;

private:
    Splash* splash;
    bool shown = false;
};

// The splash picture: System/NowLoading.bmp when the game has one, else empty.
std::filesystem::path SplashPicture();

} // namespace vorn2
