#pragma once

#include "ui/party/PartyListWindow.h"

#include <string>
#include <vector>

namespace vorn2 {

// One reserve member as the list shows it.
struct StockEntry {
    int rosterId = 0;
    int level = 0;
    std::string displayName; // CP932
    std::string charaName;

    // Higher level first; equal levels by name bytes, a prefix first.
    bool Precedes(const StockEntry& other) const;
};

// The reserve: every roster member in no numbered party, as scrolling rows.
// A row is dragged out with the right button; a member dropped here leaves
// its party; a click opens the member's equipment screens. The list follows
// every change of the game by itself.
class StockMember : public PartyListWindow {
public:
    static constexpr const char* KindName = "StockMember";

    StockMember();

    const char* ClassName() const override { return KindName; }
    bool OnDrop(DragIcon* icon) override;
    bool ApplyDefinition(WindowManager& manager) override;
    bool OnLeftClick(int rx, int ry) override;
    bool OnRightDown(WindowManager& manager, MouseEvent& event) override;
    void GetHoverRect(Rect& rect, WindowManager& manager, int rx, int ry) override;
    void DescribeParts(WindowManager& manager, std::vector<WindowPart>& parts) override;
    HRESULT PaintArea(GfxDevice* device, WindowManager& manager, int index) override;

    // The entry index under a window-relative point, -1 for none.
    int RowAt(int rx, int ry);
    void RebuildEntries();
    const std::vector<StockEntry>& Entries() const { return entries; }

    Rect listRect, memberRect, imageRect, nameRect, levelRect;

protected:
    const char* Caption() const override { return KindName; }
    void ReadDefinition(const WindowDef& definition) override;

private:
    Rect RowRect(int row);

    std::vector<StockEntry> entries;
};

} // namespace vorn2
