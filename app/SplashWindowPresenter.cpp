/*
 * Draws the splash in its own window: the picture is loaded once, copied for each show, and the
 * text is painted onto the copy before it is presented. Show creates the window on first use,
 * sized to the picture, and Hide destroys it; the picture and font outlive it. If the window
 * cannot be made, every later Show returns at once.
 */
#include "app/SplashWindowPresenter.h"

#include "graphics/ImageLoader.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <utility>

namespace vorn2 {
namespace {

// The built-in plate is 320 by 96 pixels, with a frame 2 pixels wide.
constexpr uint32_t BuiltInWidth = 320;
constexpr uint32_t BuiltInHeight = 96;
constexpr uint32_t BuiltInFrame = 2;
// The text looks like the system's own: its gothic face, 16 pixels, black.
constexpr const char* TextFace = "MS Gothic";
constexpr int TextHeight = 16;
constexpr uint32_t TextColour = 0xFF000000;

bool ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes)
{
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened counts as unreadable.
    if (!file)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    // Only a read error, not reaching the end, counts as failure.
    return !file.bad();
}

// Needs 4 bytes per pixel, e.g. 320 by 96 gives 122880 bytes; a decoded image of any other size is
// refused.
bool IsWhole(const GfxImage& image)
{
    return image.width > 0 && image.height > 0 &&
           image.rgba.size() == size_t(image.width) * size_t(image.height) * 4;
}

} // namespace

void SplashWindowPresenter::LoadPicture(const std::filesystem::path& path)
{
    // Set before loading so a failed load falls back once and is never tried again.
    pictureLoaded = true;
    std::vector<uint8_t> bytes;
    if (!path.empty() && ReadWholeFile(path, bytes) && SUCCEEDED(DecodeImage(bytes.data(), bytes.size(), picture)) &&
        IsWhole(picture)) {
        // The picture is copied, not blended: the text is drawn over opaque pixels.
        for (size_t alpha = 3; alpha < picture.rgba.size(); alpha += 4)
            picture.rgba[alpha] = 255;
        return;
    }
    // An empty path, an unreadable file, a failed decode or a wrong pixel count all end here.
    picture = BuiltInSplashPicture();
}

void SplashWindowPresenter::DrawText(const std::string& cp932Text, GfxImage& canvas)
{
    // Opened at most once; if opening fails, font stays null and text is never drawn.
    if (!fontOpened) {
        fontOpened = true;
        font = OpenFont({TextFace, TextHeight, 400, false});
    }
    if (!font || cp932Text.empty())
        return;
    TextImage image;
    image.area = {0, 0, int(canvas.width), int(canvas.height)};
    // The pixels are moved in and out so the canvas is not copied; canvas.rgba stays empty until
    // the move back.
    image.rgba = std::move(canvas.rgba);
    // The text area is the whole canvas, its right and bottom edges being the last pixel.
    font->Draw(cp932Text, {0, 0, int(canvas.width) - 1, int(canvas.height) - 1}, TextLeft | TextTop, TextColour,
               image);
    canvas.rgba = std::move(image.rgba);
}

void SplashWindowPresenter::Show(const std::filesystem::path& picturePath, const std::string& cp932Text)
{
    if (noDisplay)
        return;
    if (!pictureLoaded)
        LoadPicture(picturePath);
    if (!window) {
        std::string error;
        // The window takes the picture's size, which is why the picture has to be loaded first.
        window = SplashWindow::Create(int(picture.width), int(picture.height), error);
        if (!window) {
            // Start-up goes on without a splash; no use asking again.
            std::fprintf(stderr, "vorn2: no splash window: %s\n", error.c_str());
            noDisplay = true;
            return;
        }
    }
    // A fresh copy each time, so text from an earlier show does not remain.
    GfxImage canvas = picture;
    DrawText(cp932Text, canvas);
    window->Present(canvas.rgba);
}

void SplashWindowPresenter::Hide()
{
    // The next Show builds a new window from the picture already loaded.
    window.reset();
}

GfxImage BuiltInSplashPicture()
{
    GfxImage image;
    image.width = BuiltInWidth;
    image.height = BuiltInHeight;
    image.rgba.resize(size_t(BuiltInWidth) * BuiltInHeight * 4);
    for (uint32_t y = 0; y < BuiltInHeight; ++y) {
        for (uint32_t x = 0; x < BuiltInWidth; ++x) {
            // With a frame of 2, columns 0, 1, 318 and 319 and rows 0, 1, 94 and 95 are frame.
            bool frame = x < BuiltInFrame || y < BuiltInFrame || x >= BuiltInWidth - BuiltInFrame ||
                         y >= BuiltInHeight - BuiltInFrame;
            uint8_t* pixel = &image.rgba[(size_t(y) * BuiltInWidth + x) * 4];
            pixel[0] = frame ? 48 : 236;
            pixel[1] = frame ? 64 : 236;
            pixel[2] = frame ? 112 : 240;
            pixel[3] = 255;
        }
    }
    return image;
}

} // namespace vorn2
