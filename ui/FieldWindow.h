#pragma once

#include "ui/BaseWindow.h"

namespace vorn2 {

class BattleService;
class WorldMapService;

// The full-screen window behind all others: it takes the mouse input no
// other window took and hands it to the world map (mode 0) or the battle
// (mode 1). It can show a filter picture stretched over the screen.
class FieldWindow : public BaseWindow {
public:
    static constexpr const char* KindName = "none";

    FieldWindow();

    const char* ClassName() const override { return KindName; }
    HRESULT Draw(Canvas& canvas, WindowManager& manager) override;
    HRESULT DrawHover(Canvas& canvas, WindowManager& manager, const MouseEvent& event) override;
    // A text: the filter picture's path inside the game folder; false when it
    // does not load. The previous picture is gone either way.
    bool SetValue(const Value& value) override;
    bool HitTest(int px, int py) override;
    bool OnMouse(WindowManager& manager, MouseEvent& event) override;
    HRESULT Paint(GfxDevice* device, WindowManager& manager) override;

    // 0 the world map, 1 the battle, 2 nothing; false for other modes.
    bool BindMode(int mode);
    int BoundMode() const { return mode; }

    bool ShowsFilter() const { return !renderTexture.IsEmpty(); }
    // The filter picture is loaded on the device set here.
    void SetDevice(GfxDevice* value) { device = value; }

private:
    int mode = 2;
    GfxDevice* device = nullptr;
};

} // namespace vorn2
