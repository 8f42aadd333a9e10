/*
 * Opens a SplashWindow on a real display and checks three things: that it is centred on the
 * desktop, that ReadPixels returns the bytes given to Present with the fourth byte of each pixel
 * forced to 255, and that Create and Present refuse bad sizes.
 */
#include "platform/window/SplashWindow.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace vorn2 {
namespace {

class SplashWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipped when the DISPLAY environment variable is unset.
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no display";
    }
};

TEST_F(SplashWindowTest, ShowsThePixelsCentredOnTheScreen)
{
    // Odd sizes: the centre is found with integer halves of both sizes.
    constexpr int Width = 37;
    constexpr int Height = 21;
    std::string error;
    std::unique_ptr<SplashWindow> window = SplashWindow::Create(Width, Height, error);
    ASSERT_TRUE(window) << error;

    int screenWidth = 0;
    int screenHeight = 0;
    ASSERT_TRUE(Window::GetDesktopSize(screenWidth, screenHeight));
    int x = -1;
    int y = -1;
    window->GetPosition(x, y);
    // Integer halves: 37 / 2 = 18, so on a 1920-wide screen x is 960 - 18 = 942.
    EXPECT_EQ(x, screenWidth / 2 - Width / 2);
    EXPECT_EQ(y, screenHeight / 2 - Height / 2);

    std::vector<uint8_t> picture(size_t(Width) * Height * 4);
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = i % 4 == 3 ? 0 : uint8_t(i * 7 + i / 4); // alpha is not looked at
    ASSERT_TRUE(window->Present(picture));
    std::vector<uint8_t> shown;
    ASSERT_TRUE(window->ReadPixels(shown));
    ASSERT_EQ(shown.size(), picture.size());
    for (size_t i = 0; i < picture.size(); ++i)
        ASSERT_EQ(shown[i], i % 4 == 3 ? 255 : picture[i]) << "byte " << i;
}

TEST_F(SplashWindowTest, RefusesEmptySizesAndPixelsOfAnotherSize)
{
    std::string error;
    EXPECT_FALSE(SplashWindow::Create(0, 10, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(SplashWindow::Create(10, -1, error));

    std::unique_ptr<SplashWindow> window = SplashWindow::Create(8, 4, error);
    ASSERT_TRUE(window) << error;
    // This is one pixel (four bytes) short of 8 × 4 × 4 = 128.
    EXPECT_FALSE(window->Present(std::vector<uint8_t>(8 * 4 * 4 - 4)));
    EXPECT_FALSE(window->Present({}));
    EXPECT_TRUE(window->Present(std::vector<uint8_t>(8 * 4 * 4)));
}

} // namespace
} // namespace vorn2
