#pragma once

#include "roster/ItemManager.h"
#include "ui/RowListWindow.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vorn2 {

// The items in stock, one category at a time under five tabs, with their
// stock and price. It works with an open equipment-status window: a click
// hands it the item as pending, a double click has it equip the item, and
// changing tabs or closing clears the pending item. The shop list derives
// from it and lists the shop's goods instead.
class ItemList : public RowListWindow {
public:
    static constexpr const char* KindName = "ItemList";
    static constexpr const char* StatusKind = "EqStatus";
    static constexpr int TabCount = 5;

    const char* ClassName() const override { return KindName; }
    HRESULT Draw(Canvas& canvas, WindowManager& manager) override;
    // Code 4 (close) clears the status window's pending item first.
    HRESULT Notify(GfxDevice* device, WindowManager& manager, int code) override;
    // A number selects that tab; a text is the "/"-separated type filter.
    bool SetValue(const Value& value) override;
    bool OnMouse(WindowManager& manager, MouseEvent& event) override;
    HRESULT Paint(GfxDevice* device, WindowManager& manager) override;
    bool OnLeftClick(int rx, int ry) override;
    bool OnMouseMove(int rx, int ry) override;
    // A right press on a row drags the item; elsewhere it drags the window.
    bool OnRightDown(WindowManager& manager, MouseEvent& event) override;
    void GetHoverRect(Rect& rect, WindowManager& manager, int rx, int ry) override;
    void DescribeParts(WindowManager& manager, std::vector<WindowPart>& parts) override;

    // The rows and enabled tabs of the current tab and filter.
    virtual bool RebuildRows(WindowHost& host);

    bool SelectTab(int n);
    bool NotifyStatus();
    // Hands the item to the open status window, and with use has it equip
    // the item; true whether or not the window is open.
    bool ShowItemInStatus(int itemId, bool use);
    // The item id of the row there, 0 for none.
    int ItemAt(int rx, int ry);
    // The tab (1 to 5) under the point, 0 for none.
    int TabAt(int rx, int ry) const;

    // "%d %s" with the price and the money label; above 99999 with a word for
    // ten thousand, the count of ten thousands rounded half up.
    static std::string PriceText(int32_t price, const std::string& highMoney, const std::string& moneyLabel);
    // The stock count as "%02d".
    static std::string StockText(int count);

    int Tab() const { return tab; }
    const std::vector<ItemRow>& Rows() const { return itemRows; }
    bool TabEnabled(int n) const { return n >= 1 && n <= TabCount && tabEnabled[static_cast<size_t>(n - 1)]; }

protected:
    bool equipOnDoubleClick = true;
    int32_t seenChange = 0;
    int tab = 1;
    std::string typeFilter;
    std::vector<ItemRow> itemRows;
    std::array<bool, TabCount> tabEnabled{};

private:
    int RowCount() const override { return static_cast<int>(itemRows.size()); }
    void PaintRows(TextureCanvas& canvas, WindowManager& manager) override;
    std::string RowLabel(int row) override { return itemRows[static_cast<size_t>(row)].name; }

    Rect nameRect;
    Rect countRect;
    Rect priceRect;
    std::array<Rect, TabCount> tabRects{};
    std::string highMoney;
    std::string moneyLabel;
};

// The shop's goods in the item list's tabs; only tabs the shop has goods
// for are enabled. A click on a good opens the purchase window for it.
class ShopList : public ItemList {
public:
    static constexpr const char* KindName = "ShopList";

    ShopList() { equipOnDoubleClick = false; }

    const char* ClassName() const override { return KindName; }
    bool OnLeftClick(int rx, int ry) override;
    // Goods are not dragged out of the shop: a right press drags the window.
    bool OnRightDown(WindowManager& manager, MouseEvent& event) override;
    // An item dropped from the inventory opens the sale window for it.
    bool OnDrop(DragIcon* icon) override;
    bool RebuildRows(WindowHost& host) override;
};

} // namespace vorn2
