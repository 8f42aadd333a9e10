#pragma once

#include "data/ItemTable.h"
#include "ui/BaseWindow.h"

#include <cstdint>
#include <string>

namespace vorn2 {

class WindowHost;

// Buys a number of one item: the shop list sets the item, setting the same
// item again raises the count, and the accept button pays and stocks them.
class Buy : public BaseWindow {
public:
    static constexpr const char* KindName = "Buy";
    static constexpr int MaxCount = 99;

    Buy();

    const char* ClassName() const override { return KindName; }
    // A number is the item id (outside 16 bits: refused); a flag raises the
    // count; any other value is read as a number first.
    bool SetValue(const Value& value) override;
    // False for every value: a search by parameter never finds a purchase.
    bool TestValue(const Value&) override { return false; }
    bool OnMouse(WindowManager& manager, MouseEvent& event) override;
    HRESULT Paint(GfxDevice* device, WindowManager& manager) override;
    bool OnLeftClick(int rx, int ry) override;
    void GetHoverRect(Rect& rect, WindowManager& manager, int rx, int ry) override;
    void DescribeParts(WindowManager& manager, std::vector<WindowPart>& parts) override;

    // The same item again raises the count; an item the table lacks leaves
    // the window as it was.
    virtual bool SetItem(int id);
    // What accept pays: only as many as the stock still takes, in 64 bits
    // and clamped, never negative.
    virtual int32_t GetTotal();
    virtual bool Execute();

    bool Increment();
    int Count() const { return count; }
    const ItemRecord& Item() const { return item; }
    const Rect& AcceptRect() const { return acceptRect; }

protected:
    // The items a purchase adds: the count, cut to what the stock takes.
    int PurchasableCount() const;
    void OnAttach(WindowManager& manager) override;

    // The host of the manager the window is linked to.
    WindowHost* host = nullptr;
    Rect acceptRect;
    std::string acceptCaption; // CP932
    ItemRecord item;
    int count = 0;
};

// Sells the whole stack of one item at half its price.
class Sell : public Buy {
public:
    static constexpr const char* KindName = "Sell";

    Sell();

    const char* ClassName() const override { return KindName; }
    // The count is the stock of the item; the same item again changes nothing.
    bool SetItem(int id) override;
    int32_t GetTotal() override;
    // Sells what the stock holds now, not what was shown.
    bool Execute() override;
    // An item dropped on the window is the one to sell.
    bool OnDrop(DragIcon* icon) override;
};

// Money products are computed in 64 bits and clamped to 0 .. INT32_MAX.
int32_t ClampedProduct(int64_t price, int64_t count);

} // namespace vorn2
