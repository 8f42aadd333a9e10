#pragma once

#include "ui/BaseWindow.h"

#include <string>
#include <vector>

namespace vorn2 {

class XmlNode;

// One picture or text of a Powered panel, in panel pixels.
struct PoweredTag {
    Rect rect;
    std::string tex; // a system plane's name or an image path
    std::string msg;
    std::string font = "default";
    uint32_t colour = 0;
};

// A timed caption panel: a translucent background with tags, fading in over
// its first and out over its last half second. It never takes the mouse.
class Powered : public BaseWindow {
public:
    static constexpr double FadeTime = 500.0;
    static constexpr uint32_t DefaultBackground = 0x60000000;

    explicit Powered(WindowManager& manager);

    const char* ClassName() const override { return "Powered"; }
    HRESULT Draw(Canvas& canvas, WindowManager& manager) override;
    bool HitTest(int, int) override { return false; }
    HRESULT Paint(GfxDevice* device, WindowManager& manager) override;
    // False when no tag is usable.
    bool ReadElement(const XmlNode& element);

    // The panel's opacity at elapsed milliseconds after it appeared.
    static float AlphaAt(double elapsed, double life);

    const std::vector<PoweredTag>& Tags() const { return tags; }
    double Life() const { return life; }

private:
    WindowManager& owner;
    std::vector<PoweredTag> tags;
    uint32_t background = DefaultBackground;
    double life = 0.0;
    double shownAt = 0.0;
};

} // namespace vorn2
