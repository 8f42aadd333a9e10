/*
 * Shows a question balloon next to the guide character, with a tail from the guide toward a target
 * window or a plane inside it. ReadElement resolves the target rectangle once, and Draw loads the
 * guide on first use. With a target, Place moves the window's own x and y beside it on every draw;
 * without one, the guide hangs left of the balloon. Each draw records the covered area in
 * drawnRect.
 */
#include "ui/messages/Tutorial.h"

#include "graphics/Canvas.h"
#include "ui/WindowManager.h"

#include <cmath>

namespace vorn2 {

Tutorial::Tutorial(WindowManager& manager) : SelectMsg(manager)
{
    relX = manager.TutorialRelX();
    relY = manager.TutorialRelY();
}

void Tutorial::SetTarget(BaseWindow* window)
{
    target = window;
    // Clearing it drops a rectangle resolved for the previous target; ReadElement fills it again.
    targetRect = Rect();
}

void Tutorial::SetGuideSize(float newWidth, float newHeight)
{
    guideWidth = newWidth;
    guideHeight = newHeight;
    // Marking the guide loaded stops LoadGuide's lookup, so no guide is drawn, but Place still
    // leaves room of this size.
    guideLoaded = true;
}

bool Tutorial::ReadElement(const XmlNode& element)
{
    if (!SelectMsg::ReadElement(element))
        return false;
    const std::string path = XmlNode(element).GetAttr("taget");
    if (!target)
        return true;
    // By default the whole target, in the target's own coordinates; Draw adds the target's
    // position.
    targetRect.SetExtent(target->width, target->height);
    const WindowDef* def = owner.Definitions().Find(target->ClassName() ? target->ClassName() : "");
    if (path.empty() || !def)
        return true;
    Rect resolved;
    size_t begin = 0;
    while (begin <= path.size()) {
        size_t end = path.find('/', begin);
        if (end == std::string::npos)
            end = path.size();
        const std::string name = path.substr(begin, end - begin);
        // Each further plane lies inside the one before it.
        const Point origin = resolved.TopLeft();
        const WindowPlane* plane = def->FindPlane(name);
        // For "a/b", b's offsets are added to a's corner, so a at (10,20) and b at (5,5) put b at
        // (15,25). An unknown name collapses the rect to zero size, which the check below rejects.
        if (plane)
            resolved.SetPosSize(origin.x + plane->x, origin.y + plane->y, plane->w, plane->h);
        else
            resolved = Rect{origin.x, origin.y, origin.x, origin.y};
        begin = end + 1;
    }
    if (resolved.Width() > 0 && resolved.Height() > 0)
        targetRect = resolved;
    return true;
}

void Tutorial::LoadGuide()
{
    if (guideLoaded)
        return;
    // Set before the lookup, so a missing guide is not searched for again on each draw.
    guideLoaded = true;
    CanvasResources* resources = GetCanvasResources();
    if (resources && resources->FindCharaDef(GuideName, guide) && guide) {
        guideWidth = guide->Size();
        guideHeight = guide->Hight();
    }
}

Tutorial::Placement Tutorial::Place(const Rect& area, int screenWidth, int screenHeight)
{
    Placement placed;
    const double gw = guideWidth;
    const double gh = guideHeight;
    // With area.left 100 and guide width 40, the guide centre is 80 and the balloon's left edge is
    // 60, flush with the guide. With area.left 30 the test fails, and guide and balloon move to
    // the right of the target.
    if (area.left - gw >= 0) {
        placed.guideX = static_cast<int>(area.left - gw * 0.5);
        x = static_cast<int>(placed.guideX - gw * 0.5);
        placed.facing = FacingRight;
    } else {
        placed.guideX = static_cast<int>(area.right + gw * 0.5);
        x = static_cast<int>(placed.guideX - width + gw * 0.5);
        placed.facing = FacingLeft;
    }
    // guideY is the guide's feet, chosen so the guide is centred on the target's middle. The
    // balloon sits above its head, or at its feet (flipped) when it would cross the top edge.
    placed.guideY = static_cast<int>((area.top + area.bottom) * 0.5 + gh * 0.5);
    y = static_cast<int>(placed.guideY - height - gh);
    if (y < 0) {
        y = placed.guideY;
        placed.flipped = true;
    }
    // Clamping moves only the balloon; the guide's coordinates stay as computed.
    ClampToScreen(screenWidth, screenHeight);
    placed.balloonX = x;
    placed.balloonY = y;
    return placed;
}

Rect Tutorial::GuideBox(float gx, float gy) const
{
    if (!guide)
        return Rect();
    // Floor and ceil widen fractional edges so the box covers every pixel the guide touches.
    const int left = static_cast<int>(std::floor(gx - guideWidth * 0.5f));
    const int top = static_cast<int>(std::floor(gy - guideHeight));
    return Rect{left, top, static_cast<int>(std::ceil(gx + guideWidth * 0.5f)), static_cast<int>(std::ceil(gy))};
}

void Tutorial::NoteDrawn(const Rect& guideBox, const TexRect& tailPlane, float tailX, float tailY)
{
    drawnRect.SetPosSize(x, y, width, height);
    if (guideBox.Width() > 0)
        drawnRect.Union(guideBox);
    if (tailPlane.texture) {
        Rect tailBox;
        tailBox.SetPosSize(static_cast<int>(tailX), static_cast<int>(tailY), tailPlane.w, tailPlane.h);
        drawnRect.Union(tailBox);
    }
}

HRESULT Tutorial::Draw(Canvas& canvas, WindowManager& manager)
{
    if (hidden)
        return S_FALSE;
    if (renderTexture.IsEmpty() && FAILED(PaintFromCanvas(canvas, manager)))
        return S_FALSE;
    LoadGuide();
    const TexRect leftTail = MessagePlane("fuki_l");
    auto drawGuide = [&](float facing, float gx, float gy) {
        if (guide)
            canvas.DrawCharaFrame(guide->GetFrameByName(GuideAction, facing, 0), gx, gy, nullptr, 1.0f);
    };
    if (!target) {
        HRESULT result = DrawBalloon(canvas, manager);
        if (FAILED(result))
            return result;
        // The tail's right edge overlaps the balloon by one pixel, and the guide stands left of
        // the tail, centred on the balloon's middle.
        const int bx = x - leftTail.w + 1;
        const int cy = y + height / 2;
        const float gx = static_cast<float>(bx - guideWidth * 0.5);
        const float gy = static_cast<float>(cy + guideHeight * 0.5);
        drawGuide(FacingFront, gx, gy);
        if (leftTail.texture)
            canvas.DrawTexRect(leftTail, static_cast<float>(bx), static_cast<float>(cy));
        NoteDrawn(GuideBox(gx, gy), leftTail, static_cast<float>(bx), static_cast<float>(cy));
        return result;
    }
    const Placement placed = Place(targetRect.OffsetCopy(target->x, target->y), static_cast<int>(canvas.Width()),
                                   static_cast<int>(canvas.Height()));
    const float gx = static_cast<float>(placed.guideX);
    const float gy = static_cast<float>(placed.guideY);
    // The guide is drawn first so the balloon covers it where they overlap.
    drawGuide(placed.facing, gx, gy);
    HRESULT result = canvas.DrawTextureAt(renderTexture, static_cast<float>(x), static_cast<float>(y));
    const TexRect tailPlane = MessagePlane(placed.flipped ? "fuki_t" : "fuki");
    // Either way the tail overlaps the balloon by one pixel: flipped, its bottom lies just inside
    // the balloon's top edge; otherwise its top lies one pixel above the balloon's bottom.
    const float tailY = placed.flipped ? static_cast<float>(placed.guideY + 1 - tailPlane.h)
                                       : static_cast<float>(placed.guideY - guideHeight - 1);
    if (tailPlane.texture)
        canvas.DrawTexRect(tailPlane, gx, tailY);
    NoteDrawn(GuideBox(gx, gy), tailPlane, gx, tailY);
    return result;
}

bool Tutorial::OnMouse(WindowManager& manager, MouseEvent& event)
{
    if (event.type == MouseEventType::RightDblClk) {
        Notify(nullptr, manager, NotifyClose);
        return true;
    }
    return SelectMsg::OnMouse(manager, event);
}

} // namespace vorn2
