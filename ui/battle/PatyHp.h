#pragma once

// The player's parties in battle: one row per party with the leader's
// portrait and a cell of live HP and MP bars per member.

#include "graphics/Plane.h"
#include "ui/BaseWindow.h"
#include "ui/WindowHost.h"

#include <vector>

namespace vorn2 {

// One party's row; the references keep its members alive while shown.
struct PartyRow {
    int32_t partyId = 0;
    std::vector<RefPtr<WindowUnit>> units;
};

class PatyHp : public BaseWindow {
public:
    static constexpr const char* KindName = "PatyHp";

    PatyHp();

    const char* ClassName() const override { return KindName; }
    // A party id adds that battle party's row.
    bool SetValue(const Value& value) override;
    // True for the id of a party that has a row.
    bool TestValue(const Value& value) override;
    HRESULT Paint(GfxDevice* device, WindowManager& manager) override;
    HRESULT Draw(Canvas& canvas, WindowManager& manager) override;
    // A portrait selects the row's leader, a cell its member; always handled.
    bool OnLeftClick(int rx, int ry) override;
    void GetHoverRect(Rect& rect, WindowManager& manager, int rx, int ry) override;
    // "row <n>" per row labelled with its party id, "cell <n>.<m>" per member
    // labelled with its unit id, followed by " dead" once it fell.
    void DescribeParts(WindowManager& manager, std::vector<WindowPart>& parts) override;

    // Refused for a party already shown and for one without members.
    bool AddParty(int32_t partyId, const std::vector<RefPtr<WindowUnit>>& members);
    // A bar's visible height: full × value / maximum truncated, within
    // [0, full]; the full height when the maximum is not above 0.
    static int BarHeight(int full, float value, float maximum);

    const std::vector<PartyRow>& Rows() const { return rows; }

private:
    Rect RowRect(size_t row) const;
    // Window-relative.
    Rect CellRect(size_t row, size_t cell) const;
    // The unit at a window-relative point; null where there is none.
    WindowUnit* UnitAt(int rx, int ry) const;
    void ReadLayout(WindowManager& manager);
    HRESULT DrawCell(Canvas& canvas, const WindowUnit& unit, const Rect& cell) const;
    // The bottom part of the plane, height pixels high, standing on the bottom of its place at (left, top).
    static HRESULT DrawBar(Canvas& canvas, const TexRect& plane, int height, int left, int top);

    Rect rowRect;
    Rect imageRect;
    Rect cellRect;
    Rect hpPos;
    Rect mpPos;
    Rect starPos;
    TexRect hpPlane;
    TexRect escapeHpPlane;
    TexRect mpPlane;
    TexRect cellPlane;
    TexRect starPlane;
    TexRect deadPlane;
    std::vector<PartyRow> rows;
};

} // namespace vorn2
