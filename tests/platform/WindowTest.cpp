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

} // namespace
} // namespace vorn2
