/*
 * Builds and runs the icon that follows a drag. SetMember or SetItem fills it, StartDrag adds it
 * to the manager and gives it the capture, and Draw keeps it on the cursor each frame. At DragEnd,
 * OnMouse offers it to the window under the cursor, releases the capture and closes it. Draw and
 * DrawHover also close it as soon as the host's mouse reports no drag.
 */
#include "ui/DragIcon.h"

#include "graphics/Canvas.h"
#include "state/GameData.h"
#include "state/StateServices.h"
#include "ui/WindowHost.h"
#include "ui/WindowManager.h"

namespace vorn2 {

namespace {

constexpr float MemberAngle = 1.25f;
constexpr uint32_t LabelBackground = 0x80000000;

} // namespace

DragIcon::DragIcon(double now) : startTime(now)
{
    // Not closable, so Dismiss leaves it alone; it ends itself through NotifyClose.
    closable = false;
}

bool DragIcon::SetMember(const MemberRecord& record, bool fromEx, const StateServices& services)
{
    // Cleared first, so a failed call leaves an icon that draws nothing.
    kind = KindNone;
    member = record;
    CanvasResources* resources = GetCanvasResources();
    if (!resources || !resources->FindCharaDef(record.GetCharaName(services), chara) || !chara)
        return false;
    label = std::string(record.PasonName());
    fromExParty = fromEx;
    kind = KindMember;
    return true;
}

bool DragIcon::SetItem(int itemId, const ItemTable& items)
{
    kind = KindNone;
    itemRecord = items.Get(itemId);
    // Ids below 1 are taken as unknown to the table.
    if (itemRecord.ref.id < 1)
        return false;
    label = itemRecord.str;
    kind = KindItem;
    return true;
}

bool DragIcon::StartDrag(WindowManager& manager, MouseEvent& event)
{
    manager.AddWindow(this);
    manager.SetCapture(this);
    // Records which event began the drag and marks it started, so later events reach the icon as
    // part of this drag.
    event.dragStartType = event.type;
    event.dragging = true;
    return true;
}

bool DragIcon::CloseWhenDragEnded(WindowManager& manager)
{
    if (manager.Host().Mouse().dragging)
        return false;
    Notify(nullptr, manager, NotifyClose);
    return true;
}

HRESULT DragIcon::Draw(Canvas& canvas, WindowManager& manager)
{
    if (CloseWhenDragEnded(manager) || hidden)
        return S_FALSE;
    const MouseEvent& mouse = manager.Host().Mouse();
    if (kind == KindMember) {
        x = mouse.x;
        y = mouse.y;
        double age = manager.Host().Now() - startTime;
        // The age is clamped at zero and truncated: an age of 2.7 gives a time of 2.
        auto time = static_cast<uint32_t>(age > 0.0 ? age : 0.0);
        // A member is drawn live at the cursor without a texture, its y pushed down by half the
        // character's height.
        return canvas.DrawCharaAction(chara.Get(), static_cast<float>(mouse.x),
                                      static_cast<float>(mouse.y) + chara->Hight() / 2.0f, "move", MemberAngle, time,
                                      nullptr, 1.0f);
    }
    if (kind != KindItem)
        return S_FALSE;
    // A label that failed to draw still shows its background.
    if (renderTexture.IsEmpty())
        PaintFromCanvas(canvas, manager);
    if (renderTexture.IsEmpty())
        return S_FALSE;
    // The label is centred on the cursor: a 40 by 16 label at (100, 50) sits at (80, 42).
    x = mouse.x - width / 2;
    y = mouse.y - height / 2;
    return BaseWindow::Draw(canvas, manager);
}

HRESULT DragIcon::DrawHover(Canvas& canvas, WindowManager& manager, const MouseEvent& event)
{
    if (CloseWhenDragEnded(manager))
        return S_FALSE;
    // The icon itself takes no hits, so the window under it draws its own hover, as if no drag
    // were going on.
    RefPtr<BaseWindow> under(manager.WindowAt(event.x, event.y, this));
    if (!under)
        return S_FALSE;
    MouseEvent hover = event;
    hover.dragging = false;
    return under->DrawHover(canvas, manager, hover);
}

bool DragIcon::HitTest(int, int)
{
    return false;
}

bool DragIcon::OnMouse(WindowManager& manager, MouseEvent& event)
{
    if (event.type != MouseEventType::DragEnd)
        return BaseWindow::OnMouse(manager, event);
    // Keeps the icon alive while OnDrop runs, since the receiving window may close or release it.
    RefPtr<DragIcon> self(this);
    if (RefPtr<BaseWindow> target{manager.WindowAt(event.x, event.y, this)}) {
        dropX = event.x - target->x;
        dropY = event.y - target->y;
        target->OnDrop(this);
    }
    event.dragging = false;
    // Only a capture the icon still holds is released; the drop may have moved it elsewhere.
    if (manager.Captured() == this)
        manager.SetCapture(nullptr);
    Notify(nullptr, manager, NotifyClose);
    return true;
}

HRESULT DragIcon::Paint(GfxDevice* device, WindowManager& manager)
{
    if (!renderTexture.IsEmpty())
        return S_OK;
    // A member needs no texture, because Draw renders it each frame.
    if (kind == KindMember)
        return S_OK;
    if (kind != KindItem)
        return E_PENDING;
    Rect size;
    manager.Fonts().Measure(size, "default", label.c_str());
    // The window takes the label's measured size, so the texture made next fits the text.
    width = size.Width();
    height = size.Height();
    TextureCanvas canvas;
    HRESULT result = CreateTextureCanvas(device, canvas);
    if (FAILED(result))
        return result;
    canvas.ClearColour(LabelBackground);
    return manager.Fonts().DrawText("default", label.c_str(), size, 0, 0xFFFFFFFF);
}

bool StartMemberDrag(WindowManager& manager, MouseEvent& event, const MemberRecord& record, bool fromExParty)
{
    // If SetMember fails, this is the only reference and the icon is freed here; on success the
    // manager keeps it.
    RefPtr<DragIcon> icon(new DragIcon(manager.Host().Now()));
    if (!icon->SetMember(record, fromExParty, manager.Host().Game().Services()))
        return false;
    return icon->StartDrag(manager, event);
}

} // namespace vorn2
