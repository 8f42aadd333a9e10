/*
 * Counts nested loading scopes under one mutex and turns the count into show and hide calls on the
 * presenter, made only on the thread that built the splash. Begin and End change the count and
 * text and then Pump; SplashScope pairs one Begin with one End, and SplashPicture finds the
 * optional picture file.
 */
#include "app/Splash.h"

#include "app/Application.h"
#include "platform/DataPath.h"

#include <system_error>

namespace vorn2 {

void Splash::Begin(const char* cp932Text)
{
    {
        std::lock_guard guard(lock);
        count += 1;
        if (cp932Text)
            text = cp932Text;
    }
    // Pump takes the lock itself, and std::mutex cannot be locked twice by one thread, so it runs
    // after the guard's scope closes.
    Pump();
}

void Splash::End()
{
    {
        std::lock_guard guard(lock);
        // An End without a Begin leaves the count at 0.
        if (count > 0)
            count -= 1;
    }
    Pump();
}

void Splash::Pump()
{
    std::lock_guard guard(lock);
    // Other threads only change the count; a later Pump on the main thread draws the result.
    if (!presenter || std::this_thread::get_id() != mainThread)
        return;
    if (count > 0) {
        // Runs on every Pump while the count is above 0, so the text is sent again each time.
        presenter->Show(SplashPicture(), text);
        shown = true;
    } else if (shown) {
        presenter->Hide();
        shown = false;
    }
}

int Splash::Count() const
{
    std::lock_guard guard(lock);
    return count;
}

std::string Splash::Text() const
{
    std::lock_guard guard(lock);
    return text;
}

SplashScope::SplashScope(Splash* splash, const std::string& cp932Text) : splash(splash)
{
    Application* app = GetApplication();
    // When the splash is skipped, shown stays false and the destructor calls no End, so Begin and
    // End stay paired.
    if (splash && app && !app->IsFullscreen()) {
        splash->Begin(cp932Text.c_str());
        shown = true;
    }
}

SplashScope::~SplashScope()
{
    if (shown)
        splash->End();
}

std::filesystem::path SplashPicture()
{
    std::filesystem::path resolved;
    std::error_code error;
    // The error_code overload does not throw; a missing file yields an empty path.
    if (ResolveDataPath("System/NowLoading.bmp", resolved) && std::filesystem::is_regular_file(resolved, error))
        return resolved;
    return {};
}

} // namespace vorn2
