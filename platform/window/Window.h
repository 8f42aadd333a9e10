#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The main window and its input, on SDL. Events arrive in the shapes the
// game's window procedure expects: mouse messages with the held buttons,
// keys as Windows virtual-key numbers with a repeat flag, size changes by
// kind, activation, and the first file of each drop. Main thread only.
namespace vorn2 {

// Mouse messages as the game knows them. A second press within the double-click
// time arrives as a double-click in place of the press.
enum class WindowMouseMessage {
    Move,
    LeftDown,
    LeftUp,
    LeftDoubleClick,
    RightDown,
    RightUp,
    RightDoubleClick,
    MiddleDown,
    MiddleUp,
    MiddleDoubleClick,
    Wheel,
    Refresh, // posted by Window::PostRefresh
};

// Restored and Maximised are windowed sizes (Maximised by the window
// manager); Fullscreen is the game's own full screen over the desktop.
enum class WindowSizeKind { Restored, Minimised, Maximised, Fullscreen };

enum class WindowEventKind {
    Close,    // the user asked to close the window
    Mouse,
    Key,      // key pressed (there are no key-up events)
    Size,
    Activate,
    Paint,    // the window's content must be drawn again
    DropFile,
};

struct WindowEvent {
    WindowEventKind kind = WindowEventKind::Paint;
    // Mouse: the message, the buttons held once it happened, the wheel delta
    // (120 a notch, positive away from the user) and the client position.
    WindowMouseMessage mouse = WindowMouseMessage::Move;
    bool leftHeld = false;
    bool rightHeld = false;
    int wheelDelta = 0;
    int x = 0;
    int y = 0;
    // Key: Windows virtual-key number and whether the key was already down.
    int virtualKey = 0;
    bool repeat = false;
    // Size: kind and drawable size in pixels (x, y unused).
    WindowSizeKind size = WindowSizeKind::Restored;
    int width = 0;
    int height = 0;
    // Activate: whether the window gained the focus and whether it is minimised.
    bool active = false;
    bool minimised = false;
    // DropFile: the path as the file system spells it (UTF-8).
    std::string path;
};

// Codes 0-11 of the game's mouse event for a message, before any drag ends:
// a press while the other button is held is a press of both (5); a wheel
// delta above 0 is wheel up (10), else wheel down (11); middle-button
// messages and a refresh are none (0).
int MouseEventTypeFor(WindowMouseMessage message, bool leftHeld, bool rightHeld, int wheelDelta);

// The Windows virtual-key number of an SDL key code, 0 for keys the game cannot name.
int VirtualKeyFromSdlKey(int32_t sdlKey);

// The message for an SDL button change: button 1 left, 2 middle, 3 right;
// clicks is SDL's count of quick successive presses. False for other buttons.
bool MouseMessageForButton(uint8_t sdlButton, bool pressed, uint8_t clicks, WindowMouseMessage& message);

// Lets through only the first file of each drop.
class DropFilter {
public:
    void Begin() { inDrop = true; taken = false; }
    bool Accept(); // true for the file to run
    void Complete() { inDrop = false; taken = false; }

private:
    bool inDrop = false;
    bool taken = false;
};

struct WindowSettings {
    std::string title;     // code page 932
    int clientWidth = 640; // client area in pixels
    int clientHeight = 480;
    bool resizable = true;
    int minimumWidth = 320; // outer size limit; 0 for none
    int minimumHeight = 240;
    bool visible = true;
};

class Window {
public:
    // Starts SDL video and opens a centred window with GL support (GL 2.1
    // compatibility, double buffered, 24-bit depth, 8-bit stencil). A client
    // area larger than the desktop is cut to the desktop's size. Null on
    // failure, with SDL's reason in error.
    static std::unique_ptr<Window> Create(const WindowSettings& settings, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The SDL window, for the GL graphics backend (GfxPresentParams::window).
    void* NativeHandle() const;

    // Waits up to timeoutMs (0: only looks) for the next event the game uses;
    // false when none came in time.
    bool WaitEvent(WindowEvent& event, int timeoutMs);

    void SetTitle(const std::string& cp932Title);
    void SetResizable(bool resizable);
    void SetMinimumSize(int width, int height);
    // Full screen covers the desktop at its own mode; a Size event of kind
    // Fullscreen follows entering it, a windowed one leaving it.
    void SetFullscreen(bool fullscreen);
    bool IsFullscreen() const;
    bool IsMinimised() const;
    // Brings a minimised or maximised window back to its normal size.
    void Restore();
    void SetOuterRect(int x, int y, int width, int height);
    void GetOuterRect(int& x, int& y, int& width, int& height) const;
    void GetClientSize(int& width, int& height) const;
    void RaiseToFront();
    // The cursor position in client pixels, as the latest mouse event that
    // WaitEvent returned reported it (outside the client area while the
    // mouse is captured).
    void GetCursorPosition(int& x, int& y) const;
    // Queue a Refresh or a RightDoubleClick mouse message for the next WaitEvent.
    void PostRefresh();
    void PostRightDoubleClick();
    // Queue a Close event.
    void PostClose();

    // The primary screen's size in pixels.
    static bool GetDesktopSize(int& width, int& height);

private:
    struct State;
    explicit Window(std::unique_ptr<State> state);
    std::unique_ptr<State> state;
};

// Whether a Shift key is held now.
bool IsShiftKeyDown();
// Keeps the mouse reporting to the program's window while a drag leaves it.
void CaptureMouse(bool capture);

enum class MessageBoxIcon { Warning, Error, Information };

// Shows a modal message box without an owner (the texts are code page 932)
// and writes the text to stderr as well, so headless runs keep it.
void ShowMessageBox(const std::string& cp932Text, const std::string& cp932Caption, MessageBoxIcon icon);

// Replaces the box with a handler (tests, runs without a screen); an empty handler restores the box.
using MessageBoxHandler = std::function<void(const std::string& cp932Text, const std::string& cp932Caption,
                                             MessageBoxIcon icon)>;
void SetMessageBoxHandler(MessageBoxHandler handler);

} // namespace vorn2
