#pragma once

#include "base/Geometry.h"
#include "ui/BaseWindow.h"

#include <string>

namespace vorn2 {

// The ground point under the cursor (and, while the land editor runs, the
// land type there) in the top-left corner. Never under the mouse.
class Infomation : public BaseWindow {
public:
    static constexpr const char* KindName = "Infomation";
    // At most two repaints a second while the cursor moves.
    static constexpr double RepaintInterval = 500.0;

    Infomation();

    const char* ClassName() const override { return KindName; }
    HRESULT Draw(Canvas& canvas, WindowManager& manager) override;
    bool HitTest(int px, int py) override;
    HRESULT Paint(GfxDevice* device, WindowManager& manager) override;

    // The text shown for a ground point.
    static std::string Describe(WindowManager& manager, const Vec3& point);

    double paintedAt = 0.0;
    Vec3 shownPoint;
};

} // namespace vorn2
