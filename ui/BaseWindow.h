#pragma once

#include "platform/MouseEvent.h"
#include "base/RefCounted.h"
#include "base/Result.h"
#include "base/Value.h"
#include "base/Geometry.h"
#include "graphics/Texture.h"
#include "ui/WindowLink.h"

#include <string>
#include <vector>

namespace vorn2 {

class Canvas;
class DragIcon;
class GfxDevice;
class TextureCanvas;
class WindowManager;

// One clickable part of a window as the test harness lists it: a button, a
// choice, a row, a tab or a scroll bar, in screen pixels.
struct WindowPart {
    std::string name;
    std::string label; // CP932
    Rect rect;
};

// Codes of BaseWindow::Notify.
enum NotifyCode : int {
    NotifyResize = 1,  // size from width and height, paint again
    NotifyRepaint = 2, // drop the painted texture and paint again
    NotifyDiscard = 3, // drop the painted texture; the next Draw paints
    NotifyClose = 4,   // queue the window for closing
};

// Root of every 2D window. A window is painted once into its own texture
// (skin frame plus what the kind adds) and that texture is drawn every
// frame; dropping the texture makes the next Draw paint again. The window
// manager holds open windows by reference and closes them later than asked.
// Every mouse event that reaches a visible window is handled by it; windows
// are dragged with the right button.
class BaseWindow : public RefCounted {
public:
    BaseWindow() = default;
    ~BaseWindow() override = default;

    virtual const char* ClassName() const { return "BaseWindow"; }
    // Links the window to its manager (see WindowLink): the manager that made
    // it by its kind calls this before the first SetValue, kinds that act on
    // the game call it wherever a manager first reaches them.
    void Attach(WindowManager& manager);
    // Result 1 when nothing was drawn.
    virtual HRESULT Draw(Canvas& canvas, WindowManager& manager);
    virtual HRESULT DrawHover(Canvas& canvas, WindowManager& manager, const MouseEvent& event);
    virtual HRESULT Notify(GfxDevice* device, WindowManager& manager, int code);
    // The parameter of window/show and window/new and of calls between windows.
    virtual bool SetValue(const Value& value);
    virtual bool OnDrop(DragIcon* icon);
    // Whether this window shows that parameter.
    virtual bool TestValue(const Value& value);
    virtual bool HitTest(int px, int py);
    virtual bool OnMouse(WindowManager& manager, MouseEvent& event);
    // Places the window by the definition of its kind; false when there is none.
    virtual bool ApplyDefinition(WindowManager& manager);
    virtual void SetPosition(int px, int py);
    virtual void PlaceRelative(int screenWidth, int screenHeight, float rx, float ry);
    virtual HRESULT Paint(GfxDevice* device, WindowManager& manager);
    // rx, ry: the cursor relative to the window's top-left corner.
    virtual bool OnLeftClick(int rx, int ry);
    virtual bool OnMouseMove(int rx, int ry);
    // False lets a draggable window start a drag.
    virtual bool OnRightDown(WindowManager& manager, MouseEvent& event);
    virtual HRESULT DrawHoverRect(Canvas& canvas, WindowManager& manager, int rx, int ry);
    // All zero: nothing to highlight.
    virtual void GetHoverRect(Rect& rect, WindowManager& manager, int rx, int ry);
    // The clickable parts for the test harness, in screen pixels.
    virtual void DescribeParts(WindowManager& manager, std::vector<WindowPart>& parts);

    void GetRelativePosition(WindowManager& manager, float& rx, float& ry) const;
    // Without a size of its own the window takes its definition's; without
    // a definition it stays unplaced and 0 is returned.
    HRESULT Layout(WindowManager& manager, float rx, float ry);
    bool ClampToScreen(WindowManager& manager);
    bool ClampToScreen(int screenWidth, int screenHeight);
    // Closes a closable window (true); folds a foldable one off the nearer
    // screen edge, or back (false).
    bool Dismiss(WindowManager& manager);
    HRESULT Resize(GfxDevice* device, WindowManager& manager, int w, int h);
    // Makes the render texture when missing, begins the canvas on it, clears
    // it and draws the frame over the whole window; the canvas stays open for
    // the kind's content.
    HRESULT PaintBackground(GfxDevice* device, TextureCanvas& canvas, WindowManager& manager);
    // Makes the window's texture anew at its size and opens the canvas on it.
    HRESULT CreateTextureCanvas(GfxDevice* device, TextureCanvas& canvas);
    HRESULT PaintFromCanvas(Canvas& canvas, WindowManager& manager);
    // The skin's nine parts over rect; sets clientRect to the inside.
    HRESULT PaintFrame(Canvas& canvas, WindowManager& manager, const Rect& rect);
    // A small caption in opaque white with the font "wnd_tag".
    HRESULT DrawTagText(WindowManager& manager, const char* text, int tx, int ty);

    // One count of the battle's pause counter, held until the window closes
    // or goes; holding it again replaces the count.
    void HoldBattlePause(WindowManager& manager);
    void ReleaseBattlePause() { battlePause.Release(); }
    bool HoldsBattlePause() const { return battlePause.IsAttached(); }

    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool autoPlace = false;
    float relX = 0.0f;
    float relY = 0.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    int grabX = 0;
    int grabY = 0;
    Rect clientRect;
    Texture renderTexture;
    int layer = 0;
    bool closable = true;
    bool draggable = true;
    bool hidden = false;
    bool hoverSound = true;
    bool foldable = false;

protected:
    // Called once, at the first link; kinds bind what they take from the manager here.
    virtual void OnAttach(WindowManager&) {}

    WindowLink link;

private:
    CounterRef battlePause;
};

} // namespace vorn2
