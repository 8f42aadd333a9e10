#pragma once

#include "ui/BaseWindow.h"

#include <string>
#include <vector>

namespace vorn2 {

class XmlNode;

// The big caption of a scene: a text and/or an image shown with a
// one-second intro effect, held for its lifetime, then closed. A waiting
// title blocks the event queue and pauses the battle until a click.
class TitleWindow : public BaseWindow {
public:
    static constexpr double IntroTime = 1000.0;
    static constexpr double DefaultLife = 3000.0;
    static constexpr int EffectCount = 9;
    enum Effect : int {
        EffectNone = -1,
        EffectSlash = 0,
        EffectLabel = 1,
        EffectCurtain = 2,
        EffectSlit = 3,
        EffectFade = 4,
        EffectCutin = 5,
        EffectRotate = 6,
        EffectMist = 7,
        EffectFall = 8,
    };

    // One piece of the painted caption drawn somewhere for an effect.
    struct Piece {
        Rect source;
        float x = 0.0f;
        float y = 0.0f;
    };
    // What one frame of the intro draws: pieces (or the whole texture through
    // the matrix when rotating), all with one alpha.
    struct Frame {
        std::vector<Piece> pieces;
        float alpha = 1.0f;
        bool rotate = false;
        Matrix matrix;
    };

    explicit TitleWindow(WindowManager& manager);

    const char* ClassName() const override { return "TitleWindow"; }
    HRESULT Draw(Canvas& canvas, WindowManager& manager) override;
    // Only a waiting title takes clicks; the others let them through.
    bool HitTest(int px, int py) override;
    bool OnMouse(WindowManager& manager, MouseEvent& event) override;
    HRESULT Paint(GfxDevice* device, WindowManager& manager) override;
    // For the test harness: one part, "caption", over the whole window with
    // the text shown (a part to read, not to click).
    void DescribeParts(WindowManager& manager, std::vector<WindowPart>& parts) override;
    virtual bool ReadElement(const XmlNode& element);

    // The effect number of a "show" value; unknown values give the default.
    static int EffectByName(const std::string& show);
    // The pieces of the intro at elapsed milliseconds (below IntroTime).
    void ComposeIntro(double elapsed, Frame& frame) const;

    void SetWait(bool waiting) { wait = waiting; }
    bool Waits() const { return wait; }
    int EffectNumber() const { return effect; }
    double Life() const { return life; }
    const std::string& Message() const { return msg; }

protected:
    WindowManager& owner;
    int effect = EffectLabel;
    double shownAt = 0.0;
    double life = DefaultLife;
    std::string msg;
    std::string font;
    std::string tex;
    bool wait = false;
    uint32_t colour = 0;
};

} // namespace vorn2
