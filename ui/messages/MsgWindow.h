#pragma once

#include "ui/messages/MsgBase.h"

namespace vorn2 {

// The balloon the player clicks away. While it exists the battle stands
// still; it may turn the camera to a point or to its unit, ignores clicks
// that come too soon after it appeared out of the blue, and plays "msg"
// when it closes.
class MsgWindow : public MsgBase {
public:
    static constexpr double FocusTime = 500.0;

    explicit MsgWindow(WindowManager& manager);

    const char* ClassName() const override { return "MsgWindow"; }
    HRESULT Notify(GfxDevice* device, WindowManager& manager, int code) override;
    bool OnMouse(WindowManager& manager, MouseEvent& event) override;
    bool SetText(const char* newText) override;
    // "view" first: a point on the land the camera turns to.
    bool ReadElement(const XmlNode& element) override;
    bool BindUnit(WindowUnit* unit) override;

    // False when this balloon already holds a camera focus.
    bool FocusCamera(const Vec3& point);

    double ShownAt() const { return shownAt; }
    bool CameraFocused() const { return cameraFocused; }

    // The game time the last balloon of this family closed; 0 until one has.
    static double LastClosedAt();
    static void SetLastClosedAt(double time);

private:
    bool cameraFocused = false;
    double shownAt = 0.0;
};

} // namespace vorn2
