#pragma once

#include "ui/BaseWindow.h"

#include <cstdint>

namespace vorn2 {

// The player's money with its label in the bottom-right corner; repaints
// when the amount changes.
class Money : public BaseWindow {
public:
    static constexpr const char* KindName = "Money";

    Money();

    const char* ClassName() const override { return KindName; }
    HRESULT Draw(Canvas& canvas, WindowManager& manager) override;
    HRESULT Paint(GfxDevice* device, WindowManager& manager) override;

    int32_t shownMoney = 0;
};

} // namespace vorn2
