/*
 * Builds and shows the speech balloon. SetText measures the text at once in the current font.
 * Paint sizes the balloon around the text and the optional face, and BeginBalloon creates the
 * texture and paints the frame from the message planes. Paint then draws the face and text into
 * it. DrawBalloon places the finished texture each frame: above the bound unit's head when the
 * battle reports one on the screen, otherwise at relX and relY, clamped to the screen.
 */
#include "ui/messages/MsgBase.h"

#include "graphics/Canvas.h"
#include "state/GameData.h"
#include "state/VariableValue.h"
#include "ui/WindowManager.h"
#include "xml/XmlNode.h"

namespace vorn2 {

namespace {

void DrawStretched(Canvas& canvas, const TexRect& plane, const Rect& destination)
{
    // A missing or zero-sized part is skipped, and the rest of the frame still paints.
    if (plane.texture && plane.w > 0 && plane.h > 0)
        canvas.DrawTextureRectStretched(plane.texture, Rect{plane.x, plane.y, plane.x + plane.w, plane.y + plane.h},
                                        destination);
}

void DrawUnscaled(Canvas& canvas, const TexRect& plane, int px, int py)
{
    if (plane.texture && plane.w > 0 && plane.h > 0)
        canvas.DrawTexRect(plane, static_cast<float>(px), static_cast<float>(py));
}

} // namespace

void PaintBalloonFrame(Canvas& canvas, const RectPlaneSet& planes, int width, int height)
{
    canvas.Clear();
    auto find = [&planes](const char* name) {
        TexRect plane;
        // A name that finds nothing gives a part with no texture, which the draw helpers skip.
        planes.Find(plane, name);
        return plane;
    };
    TexRect lt = find("lt"), rt = find("rt"), lb = find("lb"), rb = find("rb");
    // Corners keep their own size. Example: a 100 x 60 balloon with 8 x 8 corners gives the centre
    // (8, 8, 92, 52), and the edges stretch along its sides.
    Rect centre{lt.w, lt.h, width - rb.w, height - rb.h};
    DrawUnscaled(canvas, lt, 0, 0);
    DrawUnscaled(canvas, rt, centre.right, 0);
    DrawUnscaled(canvas, lb, 0, centre.bottom);
    DrawUnscaled(canvas, rb, centre.right, centre.bottom);
    DrawStretched(canvas, find("c"), centre);
    TexRect top = find("t"), bottom = find("b"), left = find("l"), right = find("r");
    DrawStretched(canvas, top, Rect{centre.left, 0, centre.right, top.h});
    DrawStretched(canvas, bottom, Rect{centre.left, centre.bottom, centre.right, centre.bottom + bottom.h});
    DrawStretched(canvas, left, Rect{0, centre.top, left.w, centre.bottom});
    DrawStretched(canvas, right, Rect{centre.right, centre.top, centre.right + right.w, centre.bottom});
}

MsgBase::MsgBase(WindowManager& manager) : owner(manager)
{
    layer = LayerBalloon;
    closable = false;
    draggable = false;
    // This placement is used whenever no unit head is on the screen.
    relX = manager.BalloonRelX();
    relY = manager.BalloonRelY();
}

bool MsgBase::SetText(const char* newText)
{
    if (!newText)
        return false;
    text = newText;
    // Measured with the current font, so a font must be set before the text; ReadElement keeps
    // that order.
    textRect = MeasureText(newText);
    textRect.Offset(Margin, Margin);
    return true;
}

bool MsgBase::ReadElement(const XmlNode& element)
{
    // The font name is taken as written, the message and face may name variables.
    XmlNode plain(element);
    SetFont(plain.GetAttr("font").c_str());
    GameState& state = owner.Host().Game();
    std::string message = plain.GetAttr("msg");
    ExpandVariable(message, state);
    // The element's text is used when "msg" is missing or expands to nothing.
    if (message.empty())
        message = element.GetText();
    std::string face = plain.GetAttr("face");
    ExpandVariable(face, state);
    SetFace(face.c_str());
    // An empty message passes only when textRequired is false, and then gives an empty text
    // rectangle.
    if (message.empty() && textRequired)
        return false;
    return SetText(message.c_str());
}

bool MsgBase::SetFont(const char* name)
{
    fontName = name ? name : "";
    return true;
}

bool MsgBase::BindUnit(WindowUnit* unit)
{
    boundUnit = unit;
    return true;
}

bool MsgBase::SetFace(const char* name)
{
    if (!name)
        return false;
    faceName = name;
    return true;
}

const std::string& MsgBase::Font() const
{
    // A static string, because a reference to it is returned.
    static const std::string fallback = DefaultFont;
    return fontName.empty() ? fallback : fontName;
}

Rect MsgBase::MeasureText(const char* measured) const
{
    Rect size;
    owner.Fonts().Measure(size, Font(), measured);
    return size;
}

TexRect MsgBase::FindFace() const
{
    if (faceName.empty())
        return TexRect();
    TexRect face = owner.Host().FindFace(faceName);
    // A name the host resolves without a texture counts as no face.
    return face.texture ? face : TexRect();
}

TexRect MsgBase::MessagePlane(const char* name) const
{
    TexRect plane;
    owner.MessagePlanes().Find(plane, name);
    return plane;
}

HRESULT MsgBase::BeginBalloon(GfxDevice* device, TextureCanvas& canvas)
{
    // A zero or negative size is refused before any texture is created.
    if (width <= 0 || height <= 0)
        return E_INVALIDARG;
    if (renderTexture.IsEmpty()) {
        HRESULT result =
            renderTexture.CreateTarget(device, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
        if (FAILED(result))
            return result;
    }
    HRESULT result = canvas.BeginTexture(device, renderTexture);
    if (FAILED(result))
        return result;
    // The tail is looked up on each paint; DrawBalloon draws it only when it has a texture.
    tail = MessagePlane("fuki");
    PaintBalloonFrame(canvas, owner.MessagePlanes(), width, height);
    return S_OK;
}

HRESULT MsgBase::Paint(GfxDevice* device, WindowManager& manager)
{
    if (!renderTexture.IsEmpty())
        return S_OK;
    if (fontName.empty())
        fontName = DefaultFont;
    Rect bounds = textRect;
    Rect textPlace = textRect;
    TexRect face = FindFace();
    if (face.texture) {
        Rect faceRect;
        // The face is 2 pixels wider than its picture, leaving a gap. Example: face 32 x 32, text
        // 100 x 16 at (8, 8); the face is (8, 8, 42, 40), the text moves to (42, 8, 142, 24), the
        // bounds are (8, 8, 142, 40) and the text is centred to (42, 16, 142, 32).
        faceRect.SetPosSize(Margin, Margin, face.w + 2, face.h);
        bounds.Union(faceRect);
        textPlace.Offset(face.w + 2, 0);
        bounds.Union(textPlace);
        textPlace.CenterY(bounds.Center().y);
    }
    // A margin on both sides: the example above gives a balloon of 150 x 48.
    width = bounds.Width() + 2 * Margin;
    height = bounds.Height() + 2 * Margin;
    TextureCanvas canvas;
    HRESULT result = BeginBalloon(device, canvas);
    if (FAILED(result))
        return result;
    // The face is centred vertically in the whole balloon.
    if (face.texture)
        canvas.DrawTexRect(face, static_cast<float>(Margin), static_cast<float>(height / 2 - face.h / 2));
    manager.Fonts().DrawText(fontName, text.c_str(), textPlace, 0, TextColour);
    canvas.End();
    return S_OK;
}

HRESULT MsgBase::Draw(Canvas& canvas, WindowManager& manager)
{
    return DrawBalloon(canvas, manager);
}

HRESULT MsgBase::DrawBalloon(Canvas& canvas, WindowManager& manager)
{
    if (hidden)
        return S_FALSE;
    // If painting fails, nothing is drawn, and the result is S_FALSE rather than the error.
    if (renderTexture.IsEmpty() && FAILED(PaintFromCanvas(canvas, manager)))
        return S_FALSE;
    // Kept on the screen, so that every choice a question offers can be reached.
    const int screenWidth = static_cast<int>(canvas.Width());
    const int screenHeight = static_cast<int>(canvas.Height());
    int sx = 0, sy = 0;
    if (boundUnit && manager.Host().Battle().UnitHeadOnScreen(*boundUnit, sx, sy)) {
        // The bottom centre sits on the head. Example: head (400, 300) and balloon 150 x 48 give x
        // = 325, y = 252.
        x = sx - width / 2;
        y = sy - height;
        ClampToScreen(screenWidth, screenHeight);
        HRESULT result = canvas.DrawTextureAt(renderTexture, static_cast<float>(x), static_cast<float>(y));
        // The tail only where the bottom edge still sits on the head point.
        if (SUCCEEDED(result) && tail.texture && y + height == sy)
            canvas.DrawTexRect(tail, static_cast<float>(sx), static_cast<float>(sy - 1));
        return result;
    }
    // With no bound unit, or its head off the screen, the balloon stands at its relative place.
    PlaceRelative(screenWidth, screenHeight, relX, relY);
    ClampToScreen(screenWidth, screenHeight);
    return canvas.DrawTextureAt(renderTexture, static_cast<float>(x), static_cast<float>(y));
}

} // namespace vorn2
