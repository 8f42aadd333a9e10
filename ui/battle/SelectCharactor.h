#pragma once

// The battle's selected unit: its live figure and name. A click turns the
// camera to it, a double click opens its status.

#include "ui/UnitWindow.h"

namespace vorn2 {

class SelectCharactor : public UnitWindow {
public:
    static constexpr const char* KindName = "SelectCharactor";

    SelectCharactor();

    const char* ClassName() const override { return KindName; }
    // True whenever the battle's current unit is not the bound one.
    bool NeedsRefresh(WindowManager& manager) override;
    HRESULT Paint(GfxDevice* device, WindowManager& manager) override;
    bool OnMouse(WindowManager& manager, MouseEvent& event) override;
    // "unit" labelled with the name shown.
    void DescribeParts(WindowManager& manager, std::vector<WindowPart>& parts) override;

    Rect nameRect;
};

} // namespace vorn2
