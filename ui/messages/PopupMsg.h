#pragma once

#include "ui/messages/MsgBase.h"

namespace vorn2 {

// A speech balloon that needs no answer: it closes itself a fixed time
// after its text was last set. No click guard, no pause, no sound.
class PopupMsg : public MsgBase {
public:
    static constexpr double Life = 3000.0;

    explicit PopupMsg(WindowManager& manager);

    HRESULT Draw(Canvas& canvas, WindowManager& manager) override;
    bool SetText(const char* newText) override;

    double ShownAt() const { return shownAt; }

private:
    double shownAt = 0.0;
};

} // namespace vorn2
