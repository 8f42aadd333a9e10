/*
 * Opens a borderless SDL window centred on display 0 and shows a caller's RGBA picture in it by
 * converting the pixels straight into the window's software surface. Create starts the video
 * subsystem and sets the splash-type, no-activation and no-acceleration hints only around the
 * calls that read them. It then hands the window to a State that the instance owns until its
 * destructor destroys the window and quits video again. Present and ReadPixels both go through
 * State::Surface and a SurfaceLock, and copy in opposite directions with SDL_ConvertPixels.
 */
#include "platform/window/SplashWindow.h"

#include <SDL2/SDL.h>

#include <optional>
#include <utility>

namespace vorn2 {
namespace {

// Sets a hint for the windows created while it lives, then puts the old value back.
class ScopedHint {
public:
    // The old value is copied into a string because SDL_SetHint replaces the string that
    // SDL_GetHint returned; a hint that had no value is reset on destruction rather than set.
    ScopedHint(const char* name, const char* value) : name(name)
    {
        if (const char* old = SDL_GetHint(name))
            previous = old;
        SDL_SetHint(name, value);
    }
    ~ScopedHint()
    {
        if (previous)
            SDL_SetHint(name, previous->c_str());
        else
            SDL_ResetHint(name);
    }
    ScopedHint(const ScopedHint&) = delete;
    ScopedHint& operator=(const ScopedHint&) = delete;

private:
    const char* name;
    std::optional<std::string> previous;
};

// Locks a surface that needs it while pixels are copied.
class SurfaceLock {
public:
    explicit SurfaceLock(SDL_Surface* surface) : surface(surface)
    {
        // Surfaces that need no locking count as locked; for the others, locked records whether
        // SDL_LockSurface succeeded, so the destructor unlocks only what was locked.
        locked = !SDL_MUSTLOCK(surface) || SDL_LockSurface(surface) == 0;
    }
    ~SurfaceLock()
    {
        if (locked && SDL_MUSTLOCK(surface))
            SDL_UnlockSurface(surface);
    }
    SurfaceLock(const SurfaceLock&) = delete;
    SurfaceLock& operator=(const SurfaceLock&) = delete;
    bool Locked() const { return locked; }

private:
    SDL_Surface* surface;
    bool locked = false;
};

} // namespace

struct SplashWindow::State {
    SDL_Window* window = nullptr;
    int width = 0;
    int height = 0;

    // The window's pixels, when they hold the whole picture.
    SDL_Surface* Surface() const
    {
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        // Null when the surface is missing or smaller than the picture, e.g. a 600x400 surface for
        // a 640x480 picture, so neither copy runs past the surface's rows.
        return surface && surface->w >= width && surface->h >= height ? surface : nullptr;
    }
};

std::unique_ptr<SplashWindow> SplashWindow::Create(int width, int height, std::string& error)
{
    if (width <= 0 || height <= 0) {
        error = "the splash picture is empty";
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_DisplayMode screen{};
    if (SDL_GetDesktopDisplayMode(0, &screen) != 0) {
        error = SDL_GetError();
        // Each failure after SDL_InitSubSystem quits video again, so the counted init and quit
        // stay paired.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_Window* window = nullptr;
    {
        // A new window comes up on top; as a splash it leaves the focus with the game's window.
        ScopedHint type(SDL_HINT_X11_WINDOW_TYPE, "_NET_WM_WINDOW_TYPE_SPLASH");
        ScopedHint activation(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, "1");
        // Centred on display 0: a 640x480 picture on a 1920x1080 desktop opens at (960 - 320, 540
        // - 240) = (640, 300).
        window = SDL_CreateWindow("NowLoading", screen.w / 2 - width / 2, screen.h / 2 - height / 2, width, height,
                                  SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_SHOWN);
    }
    if (!window) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    {
        // The window's pixels in plain memory: a renderer behind them would
        // cost a GL context for a picture drawn a few times.
        ScopedHint software(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // The first call creates the window's surface, so it runs while the hint is in scope; on
        // failure the window and the video init are undone in reverse order.
        if (!SDL_GetWindowSurface(window)) {
            error = SDL_GetError();
            SDL_DestroyWindow(window);
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return nullptr;
        }
    }
    auto state = std::make_unique<State>();
    state->window = window;
    state->width = width;
    state->height = height;
    return std::unique_ptr<SplashWindow>(new SplashWindow(std::move(state)));
}

SplashWindow::SplashWindow(std::unique_ptr<State> state) : state(std::move(state)) {}

SplashWindow::~SplashWindow()
{
    SDL_DestroyWindow(state->window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int SplashWindow::Width() const
{
    return state->width;
}

int SplashWindow::Height() const
{
    return state->height;
}

void SplashWindow::GetPosition(int& x, int& y) const
{
    SDL_GetWindowPosition(state->window, &x, &y);
}

bool SplashWindow::Present(const std::vector<uint8_t>& rgba)
{
    // The buffer must hold exactly 4 bytes per pixel, so 640x480 needs 1228800 bytes; any other
    // size returns false before the window is touched.
    if (rgba.size() != size_t(state->width) * size_t(state->height) * 4)
        return false;
    SDL_Surface* surface = state->Surface();
    if (!surface)
        return false;
    {
        SurfaceLock lock(surface);
        // Converts tightly packed RGBA32 rows, with a pitch of width * 4, into whatever format and
        // pitch the window surface has.
        if (!lock.Locked() || SDL_ConvertPixels(state->width, state->height, SDL_PIXELFORMAT_RGBA32, rgba.data(),
                                                state->width * 4, surface->format->format, surface->pixels,
                                                surface->pitch) != 0)
            return false;
    }
    // The lock ends with the block above, before the surface is copied to the screen.
    return SDL_UpdateWindowSurface(state->window) == 0;
}

bool SplashWindow::ReadPixels(std::vector<uint8_t>& rgba) const
{
    SDL_Surface* surface = state->Surface();
    if (!surface)
        return false;
    // The output is sized and zeroed first, so a failed lock or conversion returns false with a
    // buffer that is already full size.
    rgba.assign(size_t(state->width) * size_t(state->height) * 4, 0);
    SurfaceLock lock(surface);
    if (!lock.Locked() || SDL_ConvertPixels(state->width, state->height, surface->format->format, surface->pixels,
                                            surface->pitch, SDL_PIXELFORMAT_RGBA32, rgba.data(),
                                            state->width * 4) != 0)
        return false;
    // Bytes 3, 7, 11 and so on are each pixel's alpha; they are set to 255 whatever the surface
    // format carried.
    for (size_t alpha = 3; alpha < rgba.size(); alpha += 4)
        rgba[alpha] = 255;
    return true;
}

} // namespace vorn2
