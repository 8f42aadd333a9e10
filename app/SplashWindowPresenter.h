#pragma once

#include "app/Splash.h"
#include "platform/font/Font.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/window/SplashWindow.h"

#include <filesystem>
#include <memory>
#include <string>

namespace vorn2 {

// Shows the splash in a window of its own: the picture, loaded on the first
// show and kept (the built-in one when the game's cannot be read), with the
// text in black from its top-left corner, lines broken only at line breaks.
// Without a display it shows nothing and lets start-up go on.
class SplashWindowPresenter : public SplashPresenter {
public:
    void Show(const std::filesystem::path& picture, const std::string& cp932Text) override;
    void Hide() override;

    // The window while the splash is up, else null.
    const SplashWindow* Window() const { return window.get(); }
    // The picture in use; empty before the first show.
    const GfxImage& Picture() const { return picture; }

private:
    void LoadPicture(const std::filesystem::path& path);
    void DrawText(const std::string& cp932Text, GfxImage& canvas);

    GfxImage picture;
    bool pictureLoaded = false;
    std::unique_ptr<Font> font;
    bool fontOpened = false;
    bool noDisplay = false;
    std::unique_ptr<SplashWindow> window;
};

// The picture shown when the game has none: a light plate in a dark frame.
GfxImage BuiltInSplashPicture();

} // namespace vorn2
