#pragma once

// The battle's command bar: move (command mode), stop and speed, each a
// toggle whose picture follows the battle's own switch.

#include "graphics/Plane.h"
#include "ui/BaseWindow.h"

namespace vorn2 {

class XmlNode;

// One toggle: the released and the pressed picture over a window-relative area.
struct BattleButton {
    TexRect downImage;
    TexRect upImage;
    Rect rect;

    HRESULT Draw(Canvas& canvas, int windowX, int windowY, bool pressed) const;
};

class BattleCommand : public BaseWindow {
public:
    static constexpr const char* KindName = "BattleCommand";

    BattleCommand();

    const char* ClassName() const override { return KindName; }
    HRESULT Draw(Canvas& canvas, WindowManager& manager) override;
    HRESULT Paint(GfxDevice* device, WindowManager& manager) override;
    // Consumed wherever it lands; a button toggles its switch with a click sound.
    bool OnLeftClick(int rx, int ry) override;
    void GetHoverRect(Rect& rect, WindowManager& manager, int rx, int ry) override;
    // Each button labelled "down" while its switch is on, else "up".
    void DescribeParts(WindowManager& manager, std::vector<WindowPart>& parts) override;

    // The area from x y w h and the "up" and "down" system planes of a Plane element.
    static bool ReadButton(WindowManager& manager, const XmlNode& element, BattleButton& button);

    BattleButton moveButton;
    BattleButton stopButton;
    BattleButton speedButton;
    bool built = false;

private:
    // The buttons in hit order with whether each shows pressed now.
    struct ShownButton {
        const char* name;
        const BattleButton* button;
        bool pressed;
    };
    std::vector<ShownButton> Buttons(WindowManager& manager) const;
};

} // namespace vorn2
