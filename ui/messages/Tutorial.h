#pragma once

#include "graphics/CharaDef.h"
#include "ui/messages/SelectMsg.h"

namespace vorn2 {

// A question balloon spoken by the guide character, whose tail points at
// the window under explanation (or at a named plane of it). A right double
// click closes it even when it has choices.
class Tutorial : public SelectMsg {
public:
    static constexpr const char* GuideName = "tutoria";
    static constexpr const char* GuideAction = "tutorial";
    // The guide faces the viewer, right or left.
    static constexpr float FacingFront = 1.0f;
    static constexpr float FacingRight = 0.5f;
    static constexpr float FacingLeft = 1.5f;

    // Where the guide and the balloon stand for a target.
    struct Placement {
        int guideX = 0;
        int guideY = 0;
        float facing = FacingFront;
        int balloonX = 0;
        int balloonY = 0;
        bool flipped = false;
    };

    explicit Tutorial(WindowManager& manager);

    const char* ClassName() const override { return "Tutorial"; }
    HRESULT Draw(Canvas& canvas, WindowManager& manager) override;
    bool OnMouse(WindowManager& manager, MouseEvent& event) override;
    // "taget": a plane path "a/b" inside the target's definition.
    bool ReadElement(const XmlNode& element) override;

    void SetTarget(BaseWindow* window);
    // The guide's size; without one the guide takes no room.
    void SetGuideSize(float guideWidth, float guideHeight);
    // The guide and balloon next to the target rectangle (screen pixels),
    // kept on a screen of that size.
    Placement Place(const Rect& target, int screenWidth, int screenHeight);

    const Rect& TargetRect() const { return targetRect; }
    // What the last draw covered on the screen: the balloon, the guide and
    // the tail.
    const Rect& DrawnRect() const { return drawnRect; }

private:
    void LoadGuide();
    // The guide's size with its bottom centre at (gx, gy); empty without a guide.
    Rect GuideBox(float gx, float gy) const;
    void NoteDrawn(const Rect& guideBox, const TexRect& tailPlane, float tailX, float tailY);

    RefPtr<BaseWindow> target;
    Rect targetRect;
    RefPtr<CharaDef> guide;
    float guideWidth = 0.0f;
    float guideHeight = 0.0f;
    bool guideLoaded = false;
    Rect drawnRect;
};

} // namespace vorn2
