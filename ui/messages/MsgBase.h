#pragma once

#include "ui/BaseWindow.h"
#include "ui/WindowHost.h"

#include <string>

namespace vorn2 {

class Canvas;
class RectPlaneSet;
class XmlNode;

// The speech balloon: one text, optionally a face picture at its left, in a
// frame of the message planes. It hangs over a bound unit with its tail
// pointing down at the unit's head, or stands at a relative screen position.
class MsgBase : public BaseWindow {
public:
    static constexpr int Margin = 8;
    static constexpr const char* DefaultFont = "msg";
    static constexpr uint32_t TextColour = 0xFF000000;

    explicit MsgBase(WindowManager& manager);

    const char* ClassName() const override { return "MsgBase"; }
    HRESULT Draw(Canvas& canvas, WindowManager& manager) override;
    HRESULT Paint(GfxDevice* device, WindowManager& manager) override;

    // A null text is refused.
    virtual bool SetText(const char* newText);
    // The attributes "font", "msg" (or the element's text) and "face".
    virtual bool ReadElement(const XmlNode& element);
    // Null selects the font "msg".
    virtual bool SetFont(const char* name);
    virtual bool BindUnit(WindowUnit* unit);
    virtual bool SetFace(const char* name);

    // The text's size from (0, 0) in the balloon's font.
    Rect MeasureText(const char* measured) const;
    // The font texts are drawn with: "msg" while none is set.
    const std::string& Font() const;

    const std::string& Text() const { return text; }
    const Rect& TextRect() const { return textRect; }
    const std::string& FaceName() const { return faceName; }
    WindowUnit* BoundUnit() const { return boundUnit.Get(); }

protected:
    // The face picture; empty when none is set or the name does not resolve.
    TexRect FindFace() const;
    // Makes the render texture of width x height when missing, begins the
    // canvas on it and paints the balloon frame over it.
    HRESULT BeginBalloon(GfxDevice* device, TextureCanvas& canvas);
    // Draws the balloon over its unit or at its place; 1 when nothing was drawn.
    HRESULT DrawBalloon(Canvas& canvas, WindowManager& manager);
    // The message planes of the manager, by name.
    TexRect MessagePlane(const char* name) const;

    WindowManager& owner;
    RefPtr<WindowUnit> boundUnit;
    TexRect tail;
    Rect textRect;
    std::string faceName;
    std::string text;
    std::string fontName;
    // Without choices a balloon needs a text.
    bool textRequired = true;
};

// Draws the balloon frame from the message planes over (0, 0, width, height).
void PaintBalloonFrame(Canvas& canvas, const RectPlaneSet& planes, int width, int height);

} // namespace vorn2
