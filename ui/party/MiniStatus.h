#pragma once

#include "ui/UnitWindow.h"

namespace vorn2 {

struct WindowDef;

// A small card of one unit: its picture, name, level and HP and MP as
// current / maximum. The wheel turned down opens the full status page.
class MiniStatus : public UnitWindow {
public:
    static constexpr const char* KindName = "MiniStatus";

    const char* ClassName() const override { return KindName; }
    bool OnMouse(WindowManager& manager, MouseEvent& event) override;
    HRESULT Paint(GfxDevice* device, WindowManager& manager) override;

    Rect nameRect, tagRect, valueRect, nowRect, slashRect, srcRect;

private:
    void DrawStatRow(WindowManager& manager, const WindowDef& definition, const char* plane, const char* label);
};

} // namespace vorn2
