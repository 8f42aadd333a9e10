#pragma once

// The special attacks of the battle's selected unit, one row per attack
// skill with a "break" mark over those used; a click fires one.

#include "ui/BaseWindow.h"
#include "ui/WindowHost.h"

namespace vorn2 {

class SpecialAttack : public BaseWindow {
public:
    static constexpr const char* KindName = "SpecialAttack";

    SpecialAttack();

    const char* ClassName() const override { return KindName; }
    // Repaints for another selection, a level reached or a special used.
    HRESULT Draw(Canvas& canvas, WindowManager& manager) override;
    // Hidden without a selected unit with attack skills.
    HRESULT Paint(GfxDevice* device, WindowManager& manager) override;
    // The unit's answer for the row's skill; a started special clicks.
    bool OnLeftClick(int rx, int ry) override;
    bool OnMouseMove(int rx, int ry) override;
    void GetHoverRect(Rect& rect, WindowManager& manager, int rx, int ry) override;
    // "row <n>" labelled with the skill's name, followed by " used" once used.
    void DescribeParts(WindowManager& manager, std::vector<WindowPart>& parts) override;

    // Window-relative.
    Rect RowRect(int row) const;
    // -1 outside every row.
    int RowAt(int rx, int ry) const;

    RefPtr<WindowUnit> unit;
    Rect iconRect;
    Rect nameRect;
    int levelMark = 0;
    int usedMark = 0;
    int32_t rowCount = 0;
};

} // namespace vorn2
