/*
 * Wraps an SDL OpenGL window for the game and turns SDL's event stream into the game's WindowEvent
 * records. Window::Create sets the GL attributes, clamps the size to the desktop and registers one
 * user event type. WaitEvent then pulls raw events and passes each to State::Translate, which
 * keeps the held buttons, the last cursor position, the maximised flag and the drop state between
 * calls, and drops events it cannot map. The Post methods push user events that come back through
 * the same path. Free helpers map SDL keys and buttons to the game's codes and show message boxes,
 * optionally through an installed handler.
 */
#include "platform/window/Window.h"

#include "base/Text.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace vorn2 {
namespace {

// MouseEvent codes of the game.
constexpr int MouseNone = 0;
constexpr int MouseLeftDown = 1;
constexpr int MouseRightDown = 2;
constexpr int MouseLeftUp = 3;
constexpr int MouseRightUp = 4;
constexpr int MouseBothDown = 5;
constexpr int MouseLeftDoubleClick = 6;
constexpr int MouseRightDoubleClick = 7;
constexpr int MouseMove = 9;
constexpr int MouseWheelUp = 10;
constexpr int MouseWheelDown = 11;

// A function-local static built on first use; it stays empty until SetMessageBoxHandler stores a
// handler.
MessageBoxHandler& BoxHandler()
{
    static MessageBoxHandler handler;
    return handler;
}

} // namespace

// Pressing one button while the other is held gives MouseBothDown, e.g. RightDown with leftHeld
// true. A wheel delta of 0 or less counts as wheel down, and messages with no case, such as the
// middle button's, give MouseNone.
int MouseEventTypeFor(WindowMouseMessage message, bool leftHeld, bool rightHeld, int wheelDelta)
{
    switch (message) {
    case WindowMouseMessage::Move: return MouseMove;
    case WindowMouseMessage::LeftDown: return rightHeld ? MouseBothDown : MouseLeftDown;
    case WindowMouseMessage::RightDown: return leftHeld ? MouseBothDown : MouseRightDown;
    case WindowMouseMessage::LeftUp: return MouseLeftUp;
    case WindowMouseMessage::RightUp: return MouseRightUp;
    case WindowMouseMessage::LeftDoubleClick: return MouseLeftDoubleClick;
    case WindowMouseMessage::RightDoubleClick: return MouseRightDoubleClick;
    case WindowMouseMessage::Wheel: return wheelDelta > 0 ? MouseWheelUp : MouseWheelDown;
    default: return MouseNone;
    }
}

// Returns 0 for keys with no mapping, and Translate drops key events that map to 0.
int VirtualKeyFromSdlKey(int32_t key)
{
    // Letters give the uppercase character codes: SDLK_c gives 'A' + 2 = 'C'.
    if (key >= SDLK_a && key <= SDLK_z)
        return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9)
        return '0' + (key - SDLK_0);
    // F1 to F12 give 112 to 123, so F5 gives 116. This relies on SDL's codes for F1 to F12 being
    // consecutive, as are the keypad 1 to 9 codes below.
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return 112 + (key - SDLK_F1);
    // Keypad 1 to 9 give 97 to 105; keypad 0 lies outside this range and has its own case, which
    // gives 96.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        return 97 + (key - SDLK_KP_1);
    switch (key) {
    case SDLK_BACKSPACE: return 8;
    case SDLK_TAB: return 9;
    // Both Enter keys share one code, as do both Shift, both Ctrl and both Alt keys below, so left
    // and right are not told apart.
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return 13;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return 16;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return 17;
    case SDLK_LALT:
    case SDLK_RALT: return 18;
    case SDLK_PAUSE: return 19;
    case SDLK_CAPSLOCK: return 20;
    case SDLK_ESCAPE: return 27;
    case SDLK_SPACE: return 32;
    case SDLK_PAGEUP: return 33;
    case SDLK_PAGEDOWN: return 34;
    case SDLK_END: return 35;
    case SDLK_HOME: return 36;
    case SDLK_LEFT: return 37;
    case SDLK_UP: return 38;
    case SDLK_RIGHT: return 39;
    case SDLK_DOWN: return 40;
    case SDLK_PRINTSCREEN: return 44;
    case SDLK_INSERT: return 45;
    case SDLK_DELETE: return 46;
    case SDLK_KP_0: return 96;
    case SDLK_KP_MULTIPLY: return 106;
    case SDLK_KP_PLUS: return 107;
    case SDLK_KP_MINUS: return 109;
    case SDLK_KP_PERIOD: return 110;
    case SDLK_KP_DIVIDE: return 111;
    case SDLK_NUMLOCKCLEAR: return 144;
    case SDLK_SCROLLLOCK: return 145;
    case SDLK_SEMICOLON: return 186;
    case SDLK_EQUALS: return 187;
    case SDLK_COMMA: return 188;
    case SDLK_MINUS: return 189;
    case SDLK_PERIOD: return 190;
    case SDLK_SLASH: return 191;
    case SDLK_BACKQUOTE: return 192;
    case SDLK_LEFTBRACKET: return 219;
    case SDLK_BACKSLASH: return 220;
    case SDLK_RIGHTBRACKET: return 221;
    case SDLK_QUOTE: return 222;
    default: return 0;
    }
}

// Returns false for buttons other than left, right and middle, and leaves message unchanged. A
// press with clicks of 2 or more, such as the second press of a double click or a triple click, is
// reported as a double click instead of a down; releases are always ups.
bool MouseMessageForButton(uint8_t sdlButton, bool pressed, uint8_t clicks, WindowMouseMessage& message)
{
    bool twice = pressed && clicks >= 2;
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        message = !pressed ? WindowMouseMessage::LeftUp
                           : (twice ? WindowMouseMessage::LeftDoubleClick : WindowMouseMessage::LeftDown);
        return true;
    case SDL_BUTTON_RIGHT:
        message = !pressed ? WindowMouseMessage::RightUp
                           : (twice ? WindowMouseMessage::RightDoubleClick : WindowMouseMessage::RightDown);
        return true;
    case SDL_BUTTON_MIDDLE:
        message = !pressed ? WindowMouseMessage::MiddleUp
                           : (twice ? WindowMouseMessage::MiddleDoubleClick : WindowMouseMessage::MiddleDown);
        return true;
    default: return false;
    }
}

// Within a drop that was begun, the first file sets taken and is accepted; any later file returns
// false while taken is set.
bool DropFilter::Accept()
{
    if (!inDrop)
        return true; // a drop announced without a begin carries its file alone
    if (taken)
        return false;
    taken = true;
    return true;
}

struct Window::State {
    SDL_Window* window = nullptr;
    // The event type from SDL_RegisterEvents; Translate recognises posted events by it.
    uint32_t userEvent = 0;
    // Button states that go out with each mouse event, updated from the motion mask and from left
    // and right presses and releases.
    bool leftHeld = false;
    bool rightHeld = false;
    // Where the latest mouse event put the cursor, in client pixels. SDL's
    // global mouse state is no substitute: on X11 it is refreshed only by
    // raw input events, which need not come with a pointer's motion.
    int cursorX = 0;
    int cursorY = 0;
    DropFilter drops;

    // Whether the window manager has the window maximised, as its last
    // maximise or restore said.
    bool maximised = false;

    bool Translate(const SDL_Event& event, WindowEvent& out);
    bool TranslateWindowEvent(const SDL_WindowEvent& event, WindowEvent& out);
    bool TranslateSize(WindowEvent& out);
    void SetMouse(WindowEvent& out, WindowMouseMessage message, int x, int y);
};

// Codes carried in event.user.code by the Post methods and decoded in Translate's default branch.
enum UserCode { UserRefresh = 1, UserRightDoubleClick = 2, UserClose = 3 };

// The reported position also becomes the stored cursor position, which wheel and posted events
// reuse because they carry no position of their own.
void Window::State::SetMouse(WindowEvent& out, WindowMouseMessage message, int x, int y)
{
    out.kind = WindowEventKind::Mouse;
    out.mouse = message;
    out.leftHeld = leftHeld;
    out.rightHeld = rightHeld;
    out.x = cursorX = x;
    out.y = cursorY = y;
}

bool Window::State::TranslateWindowEvent(const SDL_WindowEvent& event, WindowEvent& out)
{
    // Events for other windows in the process, such as a splash window, are skipped.
    if (event.windowID != SDL_GetWindowID(window))
        return false;
    uint32_t flags = SDL_GetWindowFlags(window);
    switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE: out.kind = WindowEventKind::Close; return true;
    case SDL_WINDOWEVENT_EXPOSED: out.kind = WindowEventKind::Paint; return true;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST:
        out.kind = WindowEventKind::Activate;
        out.active = event.event == SDL_WINDOWEVENT_FOCUS_GAINED;
        out.minimised = (flags & SDL_WINDOW_MINIMIZED) != 0;
        return true;
    case SDL_WINDOWEVENT_MINIMIZED:
        out.kind = WindowEventKind::Size;
        out.size = WindowSizeKind::Minimised;
        // A minimised window reports a size of 0x0 instead of asking for its drawable size.
        out.width = out.height = 0;
        return true;
    case SDL_WINDOWEVENT_MAXIMIZED:
        // The flag is set before TranslateSize reads it, so the event it builds already says
        // Maximised.
        maximised = true;
        return TranslateSize(out);
    case SDL_WINDOWEVENT_RESTORED:
        maximised = false;
        return TranslateSize(out);
    case SDL_WINDOWEVENT_SIZE_CHANGED: return TranslateSize(out);
    default: return false;
    }
}

bool Window::State::TranslateSize(WindowEvent& out)
{
    uint32_t flags = SDL_GetWindowFlags(window);
    // Returns false while minimised, so the event is dropped rather than reported.
    if (flags & SDL_WINDOW_MINIMIZED)
        return false;
    out.kind = WindowEventKind::Size;
    // A window the window manager maximised stays a window: only the game's
    // own full screen is full screen.
    out.size = (flags & SDL_WINDOW_FULLSCREEN) ? WindowSizeKind::Fullscreen
               : maximised                     ? WindowSizeKind::Maximised
                                               : WindowSizeKind::Restored;
    // Reports the drawable size in pixels, which with SDL_WINDOW_ALLOW_HIGHDPI can be larger than
    // the window size in screen units.
    SDL_GL_GetDrawableSize(window, &out.width, &out.height);
    return true;
}

bool Window::State::Translate(const SDL_Event& event, WindowEvent& out)
{
    // Cleared on each call, so fields that an event does not set never keep values from an earlier
    // event.
    out = WindowEvent();
    switch (event.type) {
    case SDL_QUIT: out.kind = WindowEventKind::Close; return true;
    case SDL_WINDOWEVENT: return TranslateWindowEvent(event.window, out);
    case SDL_MOUSEMOTION:
        // The held flags are taken from the motion's button mask on every move.
        leftHeld = (event.motion.state & SDL_BUTTON_LMASK) != 0;
        rightHeld = (event.motion.state & SDL_BUTTON_RMASK) != 0;
        SetMouse(out, WindowMouseMessage::Move, event.motion.x, event.motion.y);
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        bool pressed = event.type == SDL_MOUSEBUTTONDOWN;
        WindowMouseMessage message;
        if (!MouseMessageForButton(event.button.button, pressed, event.button.clicks, message))
            return false;
        // Only left and right are tracked as held; middle presses are translated but change
        // neither flag.
        if (event.button.button == SDL_BUTTON_LEFT)
            leftHeld = pressed;
        else if (event.button.button == SDL_BUTTON_RIGHT)
            rightHeld = pressed;
        SetMouse(out, message, event.button.x, event.button.y);
        return true;
    }
    case SDL_MOUSEWHEEL: {
        // Flipped wheels are negated so that positive means away from the user; e.g. 2 notches
        // give wheelDelta 240 and -1 gives -120. A purely horizontal scroll has y 0 and is
        // dropped.
        int notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        if (notches == 0)
            return false;
        SetMouse(out, WindowMouseMessage::Wheel, cursorX, cursorY);
        out.wheelDelta = notches * 120;
        return true;
    }
    // Only key presses are translated, auto-repeats included and flagged in repeat; key releases
    // fall to default and are dropped.
    case SDL_KEYDOWN: {
        int key = VirtualKeyFromSdlKey(event.key.keysym.sym);
        if (key == 0)
            return false;
        out.kind = WindowEventKind::Key;
        out.virtualKey = key;
        out.repeat = event.key.repeat != 0;
        return true;
    }
    case SDL_DROPBEGIN: drops.Begin(); return false;
    case SDL_DROPCOMPLETE: drops.Complete(); return false;
    case SDL_DROPFILE: {
        // SDL allocates the dropped path, and it is freed in both outcomes after being copied into
        // out.path.
        bool accepted = drops.Accept() && event.drop.file;
        if (accepted) {
            out.kind = WindowEventKind::DropFile;
            out.path = event.drop.file;
        }
        SDL_free(event.drop.file);
        return accepted;
    }
    default:
        // The registered type is not a compile-time constant, so it is checked here rather than in
        // a case label.
        if (event.type == userEvent) {
            switch (event.user.code) {
            case UserRefresh: SetMouse(out, WindowMouseMessage::Refresh, cursorX, cursorY); return true;
            case UserRightDoubleClick:
                SetMouse(out, WindowMouseMessage::RightDoubleClick, cursorX, cursorY);
                return true;
            case UserClose: out.kind = WindowEventKind::Close; return true;
            default: return false;
            }
        }
        return false;
    }
}

std::unique_ptr<Window> Window::Create(const WindowSettings& settings, std::string& error)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    // The GL attributes are set before SDL_CreateWindow so the window gets a matching format: a
    // 2.1 compatibility context, double buffered, with 24-bit depth, 8-bit stencil and 8-bit
    // alpha.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    // SDL refuses or mangles windows larger than the screen.
    int clientWidth = settings.clientWidth;
    int clientHeight = settings.clientHeight;
    int desktopWidth = 0;
    int desktopHeight = 0;
    // E.g. 2560x1440 requested on a 1920x1080 desktop opens at 1920x1080. Each dimension is
    // clamped on its own, and if the desktop size cannot be read the request stands.
    if (GetDesktopSize(desktopWidth, desktopHeight)) {
        clientWidth = std::min(clientWidth, desktopWidth);
        clientHeight = std::min(clientHeight, desktopHeight);
    }
    uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= settings.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    if (settings.resizable)
        flags |= SDL_WINDOW_RESIZABLE;
    // Titles in the settings are CP932 and SDL takes UTF-8, so the title is converted here, as it
    // is in SetTitle.
    SDL_Window* window = SDL_CreateWindow(Cp932ToUtf8(settings.title).c_str(), SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, clientWidth, clientHeight, flags);
    if (!window) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    auto state = std::make_unique<State>();
    state->window = window;
    state->userEvent = SDL_RegisterEvents(1);
    // File drops are enabled so that Translate receives SDL_DROPFILE events.
    SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
    std::unique_ptr<Window> result(new Window(std::move(state)));
    // This runs once the Window exists because SetMinimumSize subtracts the borders of the real
    // window.
    result->SetMinimumSize(settings.minimumWidth, settings.minimumHeight);
    return result;
}

Window::Window(std::unique_ptr<State> state) : state(std::move(state)) {}

Window::~Window()
{
    SDL_DestroyWindow(state->window);
    // Pairs with the SDL_InitSubSystem in Create.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void* Window::NativeHandle() const
{
    return state->window;
}

bool Window::WaitEvent(WindowEvent& event, int timeoutMs)
{
    // Unsigned tick arithmetic keeps deadline minus now correct when the counter wraps. A timeout
    // of 0 or less gives a single non-blocking poll.
    uint32_t deadline = SDL_GetTicks() + uint32_t(std::max(timeoutMs, 0));
    for (;;) {
        SDL_Event raw;
        int remaining = int(deadline - SDL_GetTicks());
        // Events that Translate rejects do not end the wait: with timeoutMs 50 and a rejected
        // event at 20 ms, the loop waits the remaining 30 ms. Past the deadline it keeps polling
        // while events are queued.
        int got = remaining > 0 ? SDL_WaitEventTimeout(&raw, remaining) : SDL_PollEvent(&raw);
        if (!got)
            return false;
        if (state->Translate(raw, event))
            return true;
    }
}

void Window::SetTitle(const std::string& cp932Title)
{
    SDL_SetWindowTitle(state->window, Cp932ToUtf8(cp932Title).c_str());
}

void Window::SetResizable(bool resizable)
{
    SDL_SetWindowResizable(state->window, resizable ? SDL_TRUE : SDL_FALSE);
}

void Window::SetMinimumSize(int width, int height)
{
    // SDL limits the client area; the game's limit is on the outer size.
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    SDL_GetWindowBordersSize(state->window, &top, &left, &bottom, &right);
    // E.g. a 640x480 minimum with borders of 30 on top and 4 on the other sides gives a 632x446
    // client minimum. The borders stay 0 if SDL cannot report them, and each side is kept at 1 or
    // more.
    SDL_SetWindowMinimumSize(state->window, std::max(width - left - right, 1), std::max(height - top - bottom, 1));
}

void Window::SetFullscreen(bool fullscreen)
{
    // Desktop full screen covers the display without changing the display mode.
    SDL_SetWindowFullscreen(state->window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

bool Window::IsFullscreen() const
{
    // SDL_WINDOW_FULLSCREEN_DESKTOP includes the SDL_WINDOW_FULLSCREEN bit, so this is true for
    // the mode SetFullscreen sets.
    return (SDL_GetWindowFlags(state->window) & SDL_WINDOW_FULLSCREEN) != 0;
}

bool Window::IsMinimised() const
{
    return (SDL_GetWindowFlags(state->window) & SDL_WINDOW_MINIMIZED) != 0;
}

void Window::Restore()
{
    SDL_RestoreWindow(state->window);
}

void Window::SetOuterRect(int x, int y, int width, int height)
{
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    SDL_GetWindowBordersSize(state->window, &top, &left, &bottom, &right);
    // Converts the outer rectangle into the client position and size that the SDL calls take, the
    // inverse of GetOuterRect, and then shows the window, which may have been created hidden.
    SDL_SetWindowPosition(state->window, x + left, y + top);
    SDL_SetWindowSize(state->window, std::max(width - left - right, 1), std::max(height - top - bottom, 1));
    SDL_ShowWindow(state->window);
}

void Window::GetOuterRect(int& x, int& y, int& width, int& height) const
{
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    SDL_GetWindowBordersSize(state->window, &top, &left, &bottom, &right);
    SDL_GetWindowPosition(state->window, &x, &y);
    SDL_GetWindowSize(state->window, &width, &height);
    x -= left;
    y -= top;
    width += left + right;
    height += top + bottom;
}

void Window::GetClientSize(int& width, int& height) const
{
    SDL_GL_GetDrawableSize(state->window, &width, &height);
}

void Window::RaiseToFront()
{
    SDL_RaiseWindow(state->window);
}

void Window::GetCursorPosition(int& x, int& y) const
{
    // The last position that a translated mouse event carried, not a fresh query.
    x = state->cursorX;
    y = state->cursorY;
}

namespace {

void PushUser(uint32_t type, int code)
{
    // Zero-initialised so the user fields that are not set carry nothing.
    SDL_Event event{};
    event.type = type;
    event.user.code = code;
    SDL_PushEvent(&event);
}

} // namespace

void Window::PostRefresh()
{
    PushUser(state->userEvent, UserRefresh);
}

void Window::PostRightDoubleClick()
{
    PushUser(state->userEvent, UserRightDoubleClick);
}

void Window::PostClose()
{
    PushUser(state->userEvent, UserClose);
}

bool Window::GetDesktopSize(int& width, int& height)
{
    SDL_DisplayMode mode{};
    // Reads display 0; on failure width and height are left untouched.
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return false;
    width = mode.w;
    height = mode.h;
    return true;
}

void ShowMessageBox(const std::string& cp932Text, const std::string& cp932Caption, MessageBoxIcon icon)
{
    std::string text = Cp932ToUtf8(cp932Text);
    std::string caption = Cp932ToUtf8(cp932Caption);
    // The message is always logged to stderr in UTF-8 first, whether or not a dialog follows.
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    // An installed handler receives the original CP932 strings and takes the place of the SDL
    // dialog.
    if (BoxHandler()) {
        BoxHandler()(cp932Text, cp932Caption, icon);
        return;
    }
    // Any icon other than Error and Warning is shown as information.
    uint32_t flags = icon == MessageBoxIcon::Error     ? SDL_MESSAGEBOX_ERROR
                     : icon == MessageBoxIcon::Warning ? SDL_MESSAGEBOX_WARNING
                                                       : SDL_MESSAGEBOX_INFORMATION;
    // There is no parent window, so the box is not tied to the game's window.
    SDL_ShowSimpleMessageBox(flags, caption.c_str(), text.c_str(), nullptr);
}

void SetMessageBoxHandler(MessageBoxHandler handler)
{
    // Storing an empty handler brings back the SDL dialog.
    BoxHandler() = std::move(handler);
}

bool IsShiftKeyDown()
{
    // True for either Shift key, as SDL's keyboard modifier state last recorded it.
    return (SDL_GetModState() & KMOD_SHIFT) != 0;
}

void CaptureMouse(bool capture)
{
    SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
}

} // namespace vorn2
