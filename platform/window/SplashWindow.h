#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A borderless window in the middle of the primary screen that shows a
// picture handed over as pixels. It is drawn in software (no GL) and only
// when told, so a busy main thread keeps its last picture up. Main thread only.
namespace vorn2 {

class SplashWindow {
public:
    // Starts SDL video and opens a visible borderless window of the size at
    // (screen width / 2 - width / 2, screen height / 2 - height / 2). Null
    // without a display or for an empty size, with the reason in error.
    static std::unique_ptr<SplashWindow> Create(int width, int height, std::string& error);
    // Closes the window at once.
    ~SplashWindow();
    SplashWindow(const SplashWindow&) = delete;
    SplashWindow& operator=(const SplashWindow&) = delete;

    int Width() const;
    int Height() const;
    void GetPosition(int& x, int& y) const;

    // Draws Width() x Height() RGBA pixels, rows top to bottom, alpha
    // ignored, and puts them on the screen now.
    bool Present(const std::vector<uint8_t>& rgba);
    // What the window holds, as RGBA with alpha 255.
    bool ReadPixels(std::vector<uint8_t>& rgba) const;

private:
    struct State;
    explicit SplashWindow(std::unique_ptr<State> state);
    std::unique_ptr<State> state;
};

} // namespace vorn2
