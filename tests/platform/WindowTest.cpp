#include "platform/window/Window.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace vorn2 {
namespace {

// A real window on the display; window manager actions are played by
// pushing the events SDL would send for them.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no display";
    }

    std::unique_ptr<Window> Open(int width, int height)
    {
        WindowSettings settings;
        settings.title = "window test";
        settings.clientWidth = width;
        settings.clientHeight = height;
        std::string error;
        std::unique_ptr<Window> window = Window::Create(settings, error);
        EXPECT_TRUE(window) << error;
        return window;
    }

    static void Push(const Window& window, uint8_t kind)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(window.NativeHandle()));
        event.window.event = kind;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }

    // A mouse event as SDL sends it for the window.
    static void PushMouse(const Window& window, uint32_t type, int x, int y)
    {
        SDL_Event event{};
        event.type = type;
        const uint32_t id = SDL_GetWindowID(static_cast<SDL_Window*>(window.NativeHandle()));
        if (type == SDL_MOUSEMOTION) {
            event.motion.windowID = id;
            event.motion.x = x;
            event.motion.y = y;
        } else if (type == SDL_MOUSEWHEEL) {
            event.wheel.windowID = id;
            event.wheel.y = -1;
        } else {
            event.button.windowID = id;
            event.button.button = SDL_BUTTON_LEFT;
            event.button.clicks = 1;
            event.button.x = x;
            event.button.y = y;
        }
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }

    static bool NextMouseEvent(Window& window, WindowEvent& mouse)
    {
        WindowEvent event;
        while (window.WaitEvent(event, 50)) {
            if (event.kind == WindowEventKind::Mouse) {
                mouse = event;
                return true;
            }
        }
        return false;
    }

    // The last size event waiting, after everything else the window has said.
    static bool LastSizeEvent(Window& window, WindowEvent& size)
    {
        bool found = false;
        WindowEvent event;
        while (window.WaitEvent(event, 50)) {
            if (event.kind == WindowEventKind::Size) {
                size = event;
                found = true;
            }
        }
        return found;
    }
};

TEST_F(WindowTest, ClientAreaIsCutToTheDesktop)
{
    std::unique_ptr<Window> huge = Open(100000, 100000);
    ASSERT_TRUE(huge);
    int desktopWidth = 0;
    int desktopHeight = 0;
    ASSERT_TRUE(Window::GetDesktopSize(desktopWidth, desktopHeight));
    int width = 0;
    int height = 0;
    huge->GetClientSize(width, height);
    EXPECT_EQ(width, desktopWidth);
    EXPECT_EQ(height, desktopHeight);
    huge.reset();

    std::unique_ptr<Window> small = Open(500, 300);
    ASSERT_TRUE(small);
    small->GetClientSize(width, height);
    EXPECT_EQ(width, 500);
    EXPECT_EQ(height, 300);
}

TEST_F(WindowTest, MaximisedByTheWindowManagerIsStillAWindowOfItsDrawableSize)
{
    std::unique_ptr<Window> window = Open(640, 480);
    ASSERT_TRUE(window);
    WindowEvent size;
    LastSizeEvent(*window, size);
    int width = 0;
    int height = 0;
    window->GetClientSize(width, height);

    struct Step {
        uint8_t sdlEvent;
        WindowSizeKind expected;
    };
    const Step steps[] = {
        {SDL_WINDOWEVENT_MAXIMIZED, WindowSizeKind::Maximised},
        {SDL_WINDOWEVENT_SIZE_CHANGED, WindowSizeKind::Maximised}, // still maximised
        {SDL_WINDOWEVENT_RESTORED, WindowSizeKind::Restored},
        {SDL_WINDOWEVENT_SIZE_CHANGED, WindowSizeKind::Restored},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(int(step.sdlEvent));
        Push(*window, step.sdlEvent);
        ASSERT_TRUE(LastSizeEvent(*window, size));
        EXPECT_EQ(size.size, step.expected);
        EXPECT_EQ(size.width, width);
        EXPECT_EQ(size.height, height);
    }

    // The game's own full screen is the only full screen.
    window->SetFullscreen(true);
    Push(*window, SDL_WINDOWEVENT_SIZE_CHANGED);
    ASSERT_TRUE(LastSizeEvent(*window, size));
    EXPECT_EQ(size.size, WindowSizeKind::Fullscreen);
    window->SetFullscreen(false);
    Push(*window, SDL_WINDOWEVENT_SIZE_CHANGED);
    ASSERT_TRUE(LastSizeEvent(*window, size));
    EXPECT_EQ(size.size, WindowSizeKind::Restored);
}

// The game reads the cursor when it handles a mouse message. On X11, SDL's
// global pointer state is refreshed only by raw input events, which may
// come late or not at all (a warped pointer): the cursor the game reads is
// the one its mouse events carried.
TEST_F(WindowTest, TheCursorIsWhereTheLatestMouseEventPutIt)
{
    std::unique_ptr<Window> window = Open(640, 480);
    ASSERT_TRUE(window);
    WindowEvent ignored;
    while (window->WaitEvent(ignored, 50)) {
    }
    SDL_WarpMouseInWindow(static_cast<SDL_Window*>(window->NativeHandle()), 10, 10);
    while (window->WaitEvent(ignored, 50)) {
    }

    struct Step {
        uint32_t sdlEvent;
        int x; // where the event says the pointer is (motion and buttons only)
        int y;
        WindowMouseMessage message;
        int cursorX;
        int cursorY;
    };
    const Step steps[] = {
        {SDL_MOUSEMOTION, 355, 350, WindowMouseMessage::Move, 355, 350},
        {SDL_MOUSEMOTION, 437, 266, WindowMouseMessage::Move, 437, 266},
        {SDL_MOUSEWHEEL, 0, 0, WindowMouseMessage::Wheel, 437, 266},
        {SDL_MOUSEBUTTONDOWN, 580, 178, WindowMouseMessage::LeftDown, 580, 178},
        {SDL_MOUSEMOTION, -20, 500, WindowMouseMessage::Move, -20, 500}, // captured outside the window
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.sdlEvent);
        PushMouse(*window, step.sdlEvent, step.x, step.y);
        WindowEvent mouse;
        ASSERT_TRUE(NextMouseEvent(*window, mouse));
        EXPECT_EQ(mouse.mouse, step.message);
        int x = 0;
        int y = 0;
        window->GetCursorPosition(x, y);
        EXPECT_EQ(x, step.cursorX);
        EXPECT_EQ(y, step.cursorY);
        EXPECT_EQ(mouse.x, step.cursorX);
        EXPECT_EQ(mouse.y, step.cursorY);
    }
    // A posted refresh reaches the game where the cursor last was.
    window->PostRefresh();
    WindowEvent refresh;
    ASSERT_TRUE(NextMouseEvent(*window, refresh));
    EXPECT_EQ(refresh.mouse, WindowMouseMessage::Refresh);
    EXPECT_EQ(refresh.x, -20);
    EXPECT_EQ(refresh.y, 500);
}

} // namespace
} // namespace vorn2
