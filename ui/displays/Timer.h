#pragma once

#include "ui/BaseWindow.h"
#include "graphics/Plane.h"

namespace vorn2 {

// A countdown bar in battle time: it shrinks from the right while the
// battle runs and stands still while it is paused. It only shows the time.
class Timer : public BaseWindow {
public:
    static constexpr const char* KindName = "Timer";

    Timer();

    const char* ClassName() const override { return KindName; }
    HRESULT Draw(Canvas& canvas, WindowManager& manager) override;
    // Milliseconds of battle time; the countdown starts again at the next
    // draw. What is not a finite number is refused.
    bool SetValue(const Value& value) override;
    HRESULT Paint(GfxDevice* device, WindowManager& manager) override;

    // The full part of the bar at that battle time, window-relative; a
    // restart pending since SetValue starts the countdown at that time.
    Rect FullBar(double battleTime);

    double Duration() const { return duration; }
    const Rect& BarRect() const { return barRect; }

private:
    double duration = 0.0;
    bool restartPending = false;
    double start = 0.0;
    Rect barRect;
    TexRect fill;
    TexRect empty;
};

} // namespace vorn2
