/*
 * Shows a caption of text, an image, or both, painted once into a texture, revealed by an intro
 * effect during its first IntroTime milliseconds and then drawn plainly until its life ends.
 * ReadElement picks the text, image, effect, colour and life; Paint sizes the window and fills the
 * texture; each Draw measures elapsed time from construction, closes the window on expiry, and
 * either draws the whole texture or has ComposeIntro build the pieces of the current effect frame.
 * The window takes the mouse only when wait is set, and a click then closes it.
 */
#include "ui/messages/TitleWindow.h"

#include "graphics/Canvas.h"
#include "platform/Random.h"
#include "state/GameData.h"
#include "state/VariableValue.h"
#include "ui/WindowHost.h"
#include "ui/WindowManager.h"
#include "xml/XmlNode.h"

#include <algorithm>
#include <cmath>

namespace vorn2 {

namespace {

constexpr float Pi = 3.14159265358979f;

struct EffectName {
    const char* name;
    int effect;
};

// "old" is a second name for the slash effect.
constexpr EffectName EffectNames[] = {
    {"slash", TitleWindow::EffectSlash}, {"old", TitleWindow::EffectSlash},   {"label", TitleWindow::EffectLabel},
    {"curtain", TitleWindow::EffectCurtain}, {"slit", TitleWindow::EffectSlit}, {"fade", TitleWindow::EffectFade},
    {"cutin", TitleWindow::EffectCutin},   {"rotate", TitleWindow::EffectRotate}, {"mist", TitleWindow::EffectMist},
    {"fall", TitleWindow::EffectFall},     {"none", TitleWindow::EffectNone},
};

} // namespace

TitleWindow::TitleWindow(WindowManager& manager)
    : owner(manager), shownAt(manager.Host().Now()), colour(DefaultTextColour)
{
    closable = false;
    draggable = false;
    relX = 0.5f;
    relY = 0.5f;
    autoPlace = true;
    layer = LayerCaption;
}

int TitleWindow::EffectByName(const std::string& show)
{
    // "random" maps the random number onto 0 through EffectCount - 1.
    if (show == "random")
        return Random() % EffectCount;
    for (const EffectName& entry : EffectNames)
        if (show == entry.name)
            return entry.effect;
    // An empty or unknown name gives the label effect.
    return EffectLabel;
}

bool TitleWindow::ReadElement(const XmlNode& element)
{
    XmlNode plain(element);
    GameState& state = owner.Host().Game();
    tex = plain.GetAttr("tex");
    font = plain.GetAttr("font");
    msg = plain.GetAttr("msg");
    ExpandVariable(msg, state);
    // The msg attribute wins; the element's text is used only when the expanded attribute is
    // empty.
    if (msg.empty())
        msg = element.GetText();
    if (msg.empty() && tex.empty())
        return false;
    std::string show = plain.GetAttr("show");
    ExpandVariable(show, state);
    effect = EffectByName(show);
    if (element.HasAttr("col"))
        colour = static_cast<uint32_t>(element.GetAttrHex("col"));
    // A life of 0 keeps the value the window already has.
    const float given = element.GetAttrFloat("life");
    if (given != 0.0f)
        life = given;
    if (wait)
        HoldBattlePause(owner);
    return true;
}

void TitleWindow::DescribeParts(WindowManager&, std::vector<WindowPart>& parts)
{
    Rect rect;
    rect.SetPosSize(x, y, width, height);
    parts.push_back(WindowPart{"caption", msg, rect});
}

HRESULT TitleWindow::Paint(GfxDevice* device, WindowManager& manager)
{
    if (!renderTexture.IsEmpty())
        return S_OK;
    // With nothing to show, no texture is made.
    if (msg.empty() && tex.empty())
        return S_FALSE;
    if (font.empty())
        font = "title";
    Rect textRect;
    manager.Fonts().Measure(textRect, font, msg.c_str());
    TexRect image;
    Rect imageRect;
    // A missing image leaves imageRect empty, so only the text sets the size.
    if (!tex.empty() && (image = manager.Host().FindImage(tex)).texture)
        imageRect.SetExtent(image.w, image.h);
    Rect bounds = textRect;
    bounds.Union(imageRect);
    // Text and image are centred in their union: text 200 by 30 and an image 100 by 100, both at
    // the origin, give a 200 by 100 window.
    const Point centre = bounds.Center();
    textRect.MoveCenterTo(centre.x, centre.y);
    imageRect.MoveCenterTo(centre.x, centre.y);
    width = bounds.Width();
    height = bounds.Height();
    if (width <= 0 || height <= 0)
        return E_INVALIDARG;
    TextureCanvas canvas;
    HRESULT result = CreateTextureCanvas(device, canvas);
    if (FAILED(result))
        return result;
    canvas.Clear();
    if (image.texture)
        canvas.DrawTextureRectStretched(image.texture, Rect{image.x, image.y, image.x + image.w, image.y + image.h},
                                        imageRect);
    manager.Fonts().DrawText(font, msg.c_str(), textRect, 1, colour);
    canvas.End();
    return S_OK;
}

void TitleWindow::ComposeIntro(double elapsed, Frame& frame) const
{
    // p runs from 0 to 1 over IntroTime; Draw calls this only while elapsed is below IntroTime.
    const double p = elapsed / IntroTime;
    const int w = width;
    const int h = height;
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    auto add = [&frame](const Rect& source, double px, double py) {
        frame.pieces.push_back(Piece{source, static_cast<float>(px), static_cast<float>(py)});
    };
    frame = Frame();
    switch (effect) {
    // Rows shift alternately right and left by 2 * i * (1 - p): at p 0.5 row 10 is off by 10
    // pixels, and all rows line up at p 1.
    case EffectSlash:
        for (int i = 0; i < h; ++i) {
            double d = i * 2 * (1.0 - p);
            add(Rect{0, i, w, i + 1}, fx + ((i & 1) ? -d : d), fy + i);
        }
        break;
    case EffectLabel: {
        // Columns left of c are drawn in place; column c + k is drawn at x c - k and lowered by k:
        // for w 200 and p 0.25, column 60 lands at x 40, 10 pixels down.
        const int c = static_cast<int>(w * p);
        add(Rect{0, 0, c, h}, fx, fy);
        for (int k = 0; c + k < w; ++k)
            add(Rect{c + k, 0, c + k + 1, h}, fx + c - k, fy + k);
        break;
    }
    case EffectCurtain:
        for (int i = 0; i < w; ++i) {
            // Each column drops by h * p times a factor from 1 to 2 that follows a sine with a
            // 200-column period, clamped to h, so every column is full by p 1.
            double fall = (1.0 + (std::sin((i % 200) * 0.0314159) + 1.0) * 0.5) * h * p;
            add(Rect{i, 0, i + 1, static_cast<int>(std::min<double>(h, fall))}, fx + i, fy);
        }
        break;
    case EffectSlit: {
        // d counts 100 ms steps. Strips left of strip d are in place, while strip d slides down
        // and strip d + 1 slides up by e: at elapsed 250, d is 2 and e is 25.
        const int d = static_cast<int>(elapsed * 0.01);
        // The integer division leaves the w % 10 rightmost columns out of every strip during the
        // intro.
        const int strip = w / 10;
        const double e = (100.0 * (d + 1) - elapsed) * 0.5;
        add(Rect{0, 0, d * strip, h}, fx, fy);
        add(Rect{d * strip, 0, (d + 1) * strip, h}, fx + d * strip, fy + e);
        // There are ten strips: the one after the last lies outside the texture.
        if (d + 1 < 10)
            add(Rect{(d + 1) * strip, 0, (d + 2) * strip, h}, fx + (d + 1) * strip, fy - e);
        break;
    }
    case EffectFade:
        frame.alpha = static_cast<float>(p);
        add(Rect{0, 0, w, h}, fx, fy);
        break;
    case EffectCutin:
        frame.alpha = static_cast<float>(p);
        // The caption slides in from one width to the right while it fades in.
        add(Rect{0, 0, w, h}, fx + (1.0 - p) * w, fy);
        break;
    case EffectRotate: {
        // The matrix moves the centre to the origin, turns it through two full turns over the
        // intro, shrinks it from double size to normal, and moves it back; Draw uses the matrix,
        // not the piece.
        frame.rotate = true;
        const float halfW = static_cast<float>(w / 2);
        const float halfH = static_cast<float>(h / 2);
        Matrix m = Matrix::Translation(-halfW, -halfH, 0.0f);
        m = Matrix::Multiply(m, Matrix::RotationZ(static_cast<float>(4.0 * p) * Pi));
        const float scale = static_cast<float>(2.0 - p);
        m = Matrix::Multiply(m, Matrix::Scaling(scale, scale, 1.0f));
        frame.matrix = Matrix::Multiply(m, Matrix::Translation(fx + halfW, fy + halfH, 0.0f));
        add(Rect{0, 0, w, h}, fx, fy);
        break;
    }
    case EffectMist: {
        frame.alpha = static_cast<float>(p);
        // Each row sways by a sine with a 100-row period whose phase moves with p, and the sway
        // shrinks from w to 0.
        const int shift = static_cast<int>(100 * p);
        for (int i = 0; i < h; ++i)
            add(Rect{0, i, w, i + 1}, fx + std::sin(((i + shift) % 100) * 0.0628319) * w * (1.0 - p), fy + i);
        break;
    }
    case EffectFall:
        frame.alpha = static_cast<float>(p);
        // The caption falls from 2h above its place while it fades in.
        add(Rect{0, 0, w, h}, fx, fy + (p - 1.0) * h * 2);
        break;
    default:
        // The none effect, and any other value, draws the whole texture in place.
        add(Rect{0, 0, w, h}, fx, fy);
        break;
    }
}

HRESULT TitleWindow::Draw(Canvas& canvas, WindowManager& manager)
{
    const double elapsed = manager.Host().Now() - shownAt;
    // On expiry the window closes, the host is asked to refresh input, and nothing is drawn.
    if (life > 0.0 && elapsed > life) {
        Notify(nullptr, manager, NotifyClose);
        manager.Host().PostInputRefresh();
        return S_FALSE;
    }
    if (hidden)
        return S_FALSE;
    // The texture is painted on first draw; a failure skips this frame.
    if (renderTexture.IsEmpty() && FAILED(PaintFromCanvas(canvas, manager)))
        return S_FALSE;
    // Paint can return S_FALSE without making a texture, and this check covers that case.
    if (renderTexture.IsEmpty())
        return S_FALSE;
    // The window is placed again each frame from its relative position, so a resized canvas keeps
    // it centred.
    PlaceRelative(static_cast<int>(canvas.Width()), static_cast<int>(canvas.Height()), relX, relY);
    if (elapsed >= IntroTime || effect == EffectNone)
        return canvas.DrawTextureAt(renderTexture, static_cast<float>(x), static_cast<float>(y));
    Frame frame;
    // The clamp keeps p from going below zero if the clock reads earlier than shownAt.
    ComposeIntro(std::max(0.0, elapsed), frame);
    GfxColour previous = canvas.SetColour(GfxColour{1.0f, 1.0f, 1.0f, frame.alpha});
    const TextureRef& texture = renderTexture.Get();
    if (frame.rotate) {
        canvas.DrawTextureWithMatrix(texture, frame.matrix);
    } else {
        for (const Piece& piece : frame.pieces)
            if (piece.source.Width() > 0 && piece.source.Height() > 0)
                canvas.DrawTextureRectAt(texture, piece.x, piece.y, piece.source);
    }
    canvas.SetColour(previous);
    return S_OK;
}

bool TitleWindow::HitTest(int px, int py)
{
    // Without wait the window never takes the mouse.
    return wait && BaseWindow::HitTest(px, py);
}

bool TitleWindow::OnMouse(WindowManager& manager, MouseEvent& event)
{
    switch (event.type) {
    case MouseEventType::LeftDown:
    case MouseEventType::LeftDblClk:
    case MouseEventType::RightDblClk:
        // These clicks are consumed either way, but they close the window only when wait is set.
        if (wait)
            Notify(nullptr, manager, NotifyClose);
        return true;
    default:
        return BaseWindow::OnMouse(manager, event);
    }
}

} // namespace vorn2
