/*
 * Turns platform window events, key presses and settings messages into work on the application.
 * Keys go to the script key events, the battle and the windows in that order, size changes rebuild
 * the display device, and focus changes silence or restore the music. Settings messages from the
 * instance channel update the config in memory and the matching subsystem at once. No handler
 * except Close does anything until the application is initialised, and closing only stops the
 * music and sets the quit flag.
 */
#include "app/Application.h"

#include "app/MainWindow.h"
#include "base/Text.h"
#include "platform/DataPath.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace vorn2 {

namespace {

constexpr int KeyEscape = 27;
constexpr int KeyF2 = 113;
constexpr int KeyF5 = 116;
constexpr int SilentMusic = -10000;

// Settings messages carry a float's bit pattern in their 32-bit value; this reads it back with the
// bits unchanged.
float FloatFromBits(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A dropped file as a data path of the game folder; files elsewhere keep
// their absolute path, which the data path resolver refuses.
std::string DataPathOfDroppedFile(const std::string& utf8Path)
{
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::weakly_canonical(std::filesystem::u8path(utf8Path), error);
    std::filesystem::path folder = std::filesystem::weakly_canonical(GameFolder(), error);
    std::filesystem::path relative = absolute.lexically_relative(folder);
    if (relative.empty() || *relative.begin() == "..")
        return Utf8ToCp932(utf8Path);
    std::u8string inside = relative.generic_u8string();
    return Utf8ToCp932(std::string(inside.begin(), inside.end()));
}

} // namespace

bool Application::HandleEvent(const WindowEvent& event)
{
    // Close is taken even before initialisation, so the window can always be shut.
    if (event.kind == WindowEventKind::Close) {
        DestroyWindow();
        return true;
    }
    if (!initialised)
        return false;
    switch (event.kind) {
    case WindowEventKind::Mouse:
        return OnMouse(event.mouse, event.leftHeld, event.rightHeld, event.wheelDelta);
    case WindowEventKind::Key:
        return OnKeyDown(event.virtualKey, event.repeat);
    case WindowEventKind::Size:
        OnSize(event.size, event.width, event.height);
        return false;
    case WindowEventKind::Activate:
        if (!event.minimised)
            Activate(event.active);
        return false;
    case WindowEventKind::Paint:
        Render();
        return false;
    case WindowEventKind::DropFile:
        OnDropFile(event.path);
        return false;
    case WindowEventKind::Close:
        break;
    }
    return false;
}

bool Application::HandleSettingsMessage(uint32_t kind, uint32_t value)
{
    // Messages that arrive before initialisation are acknowledged and dropped.
    if (!initialised)
        return true;
    int number = static_cast<int>(value);
    switch (kind) {
    case SettingsKind::BringToFront:
        if (hwnd)
            hwnd->RaiseToFront();
        break;
    case SettingsKind::CameraScale: {
        float scale = FloatFromBits(value);
        // A non-finite bit pattern (NaN or infinity) leaves the scale and zoom untouched.
        if (!std::isfinite(scale))
            break;
        config.scale = scale;
        display.SetZoomScale(scale, mode == 1);
        Redraw();
        break;
    }
    case SettingsKind::MusicVolume:
        config.bgmVol = number;
        bgm.SetVolumeOffset(number);
        break;
    case SettingsKind::SoundVolume:
        config.soundVol = number;
        soundEffects.SetVolume(number);
        // Plays a sample sound at the new volume.
        soundEffects.Play("test", soundEffects.ListenerPosition());
        break;
    case SettingsKind::WindowSkin:
        config.texno = number;
        windows.SetSkin(number);
        Redraw();
        break;
    case SettingsKind::PixelAdjust: {
        float offset = FloatFromBits(value);
        if (!std::isfinite(offset))
            break;
        config.adjust = offset;
        SetAdjust(offset);
        Redraw();
        break;
    }
    default:
        break;
    }
    return true;
}

bool Application::Activate(bool isActive)
{
    active = isActive;
    // While inactive, the music is held at a fixed offset; activation puts back the configured
    // volume.
    if (!active) {
        bgm.SetVolumeOffset(SilentMusic);
    } else {
        // Only a minimised window comes back; a maximised one stays as it is.
        if (hwnd && hwnd->IsMinimised())
            hwnd->Restore();
        bgm.SetVolumeOffset(config.bgmVol);
    }
    return active;
}

HRESULT Application::OnDropFile(const std::string& utf8Path)
{
    if (hwnd)
        hwnd->RaiseToFront();
    // A script dropped again after an edit must run as it now reads.
    resources.Xml().Clear();
    return events.RunFile(DataPathOfDroppedFile(utf8Path));
}

void Application::OnSize(WindowSizeKind kind, int width, int height)
{
    HRESULT result = S_OK;
    switch (kind) {
    case WindowSizeKind::Restored:
    case WindowSizeKind::Maximised:
        // A window the window manager maximised is still a window, of the
        // size the event brings.
        ReleaseDeviceResources();
        result = display.ResetWindowed(width, height);
        Redraw();
        fullscreen = false;
        break;
    case WindowSizeKind::Minimised:
        ReleaseDeviceResources();
        Activate(false);
        return;
    case WindowSizeKind::Fullscreen: {
        ReleaseDeviceResources();
        // The screen the window covers now, which need not be the one the
        // game started on.
        GfxDisplayMode mode = d3d.DisplayMode();
        // A zero or negative size from the event keeps the display mode's own size.
        if (width > 0 && height > 0) {
            mode.width = static_cast<uint32_t>(width);
            mode.height = static_cast<uint32_t>(height);
        }
        result = display.ResetFullscreenMode(mode);
        Redraw();
        fullscreen = true;
        break;
    }
    }
    if (SUCCEEDED(result))
        return;
    // Only memory exhaustion gets a message box; any other failure is logged to stderr and the
    // window is left as it is.
    bool outOfMemory = result == E_OUTOFMEMORY;
    bool outOfVideoMemory = result == GfxResultCode(GfxStatus::OutOfVideoMemory);
    if (!outOfMemory && !outOfVideoMemory) {
        std::fprintf(stderr, "vorn2: the display could not be reset to %d x %d (0x%08X)\n", width, height,
                     static_cast<unsigned>(result));
        return;
    }
    // Before the warning, the window shrinks to the minimum size if either side is larger. The
    // text names main or video memory according to the failure code.
    if ((width > minWidth || height > minHeight) && hwnd)
        hwnd->SetOuterSize(minWidth, minHeight);
    ShowMessageBox(outOfMemory ? Utf8ToCp932("メインメモリが不足しています") : Utf8ToCp932("ビデオメモリが不足しています"),
                   Utf8ToCp932("メッセージ"), MessageBoxIcon::Warning);
}

bool Application::OnMouse(WindowMouseMessage message, bool leftHeld, bool rightHeld, int wheelDelta)
{
    // Without a window, the last known mouse position is used. That point is picked onto the
    // active land to give the ground point in the mouse event.
    int x = mouse.x;
    int y = mouse.y;
    if (hwnd)
        hwnd->GetCursorPosition(x, y);
    Vec3 ground = GetActiveLand().Pick(display, x, y);
    BuildMouseEvent(mouse, message, leftHeld, rightHeld, wheelDelta, x, y, ground);
    windows.DispatchMouse(mouse);
    return true;
}

void Application::ToggleFullscreen()
{
    if (!hwnd)
        return;
    if (fullscreen)
        hwnd->LeaveFullscreen(config.x, config.y, config.width, config.height);
    else
        hwnd->EnterFullscreen();
}

bool Application::OnKeyDown(int key, bool repeat)
{
    // No key is handled while the mouse drags. Handlers are tried in order: script key events, the
    // battle only in mode 1, then the windows; the first to take the key ends the search.
    if (mouse.dragging)
        return false;
    if (keyEvents.HandleKeyDown(key, repeat, events))
        return true;
    if (mode == 1 && battle.OnKey(key, repeat))
        return true;
    if (windows.OnKey(key, repeat, mouse))
        return true;
    // The built-in keys below ignore auto-repeat.
    if (repeat)
        return false;
    switch (key) {
    case KeyEscape:
        // Escape closes a windowed game. In fullscreen it falls through to F2 and leaves
        // fullscreen instead, unless the window is locked.
        if (!fullscreen) {
            DestroyWindow();
            return true;
        }
        [[fallthrough]];
    case KeyF2:
        if (windowLock)
            return false;
        ToggleFullscreen();
        return true;
    case KeyF5:
        // F5 drops the device resources and reactivates, which also restores the music volume.
        ReleaseDeviceResources();
        Activate(true);
        return true;
    default:
        return false;
    }
}

bool Application::PostInputRefresh()
{
    if (hwnd)
        hwnd->PostRefresh();
    return true;
}

bool Application::PostCloseWindow()
{
    // Only a blocking window is closed this way, by posting a right double-click; false means
    // nothing was posted.
    if (!windows.HasBlocking() || !hwnd)
        return false;
    hwnd->PostRightDoubleClick();
    return true;
}

void Application::DestroyWindow()
{
    // Only sets the flag that the main loop checks; nothing is destroyed here.
    bgm.Stop();
    quit = true;
}

} // namespace vorn2
