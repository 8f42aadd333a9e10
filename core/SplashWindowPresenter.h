#pragma once

#include "core/Splash.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/window/SplashWindow.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vorn2 {

// Decodes the bytes of a picture file into RGBA; false when it cannot.
using SplashPictureDecoder = std::function<bool(const std::vector<uint8_t>& bytes, GfxImage& image)>;
// Draws the progress text (CP932) onto the picture.
using SplashTextPainter = std::function<void(const std::string& cp932Text, GfxImage& canvas)>;

// Shows the splash in a window of its own: the picture, loaded on the first
// show and kept, with the text drawn from its top-left corner. Without a
// display it shows nothing and lets start-up go on.
class SplashWindowPresenter : public SplashPresenter {
public:
    // Without a decoder every picture is the built-in one; without a painter
    // no text is drawn.
    explicit SplashWindowPresenter(SplashPictureDecoder decoder = {}, SplashTextPainter painter = {});

    void Show(const std::filesystem::path& picture, const std::string& cp932Text) override;
    void Hide() override;

    // The window while the splash is up, else null.
    const SplashWindow* Window() const { return window.get(); }
    // The picture in use; empty before the first show.
    const GfxImage& Picture() const { return picture; }

private:
    void LoadPicture(const std::filesystem::path& path);

    SplashPictureDecoder decoder;
    SplashTextPainter painter;
    GfxImage picture;
    bool pictureLoaded = false;
    bool noDisplay = false;
    std::unique_ptr<SplashWindow> window;
};

// The picture shown when the game has none: a light plate in a dark frame.
GfxImage BuiltInSplashPicture();

} // namespace vorn2
