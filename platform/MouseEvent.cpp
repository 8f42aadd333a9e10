/*
 * Updates one mouse event record in place from each window message, carrying the previous position
 * and ground point along and turning a release that ends a drag into DragEnd. SizeLimiter widens
 * rectangles to a minimum size.
 */
#include "platform/MouseEvent.h"

namespace vorn2 {

bool MouseEvent::CheckDragEnd()
{
    if (dragging) {
        using enum MouseEventType;
        // A drag ends when its starting button is released, or either button when both started it;
        // e.g. LeftUp after RightDown keeps its type.
        bool ends = (type == RightUp && dragStartType == RightDown) || (type == LeftUp && dragStartType == LeftDown) ||
                    ((type == LeftUp || type == RightUp) && dragStartType == BothDown);
        if (ends)
            type = DragEnd;
    }
    return type == MouseEventType::DragEnd;
}

void BuildMouseEvent(MouseEvent& event, WindowMouseMessage message, bool leftHeld, bool rightHeld, int wheelDelta,
                     int x, int y, const Vec3& ground)
{
    // Copied first, so the prev fields take the last event's values before they are overwritten.
    MouseEvent previous = event;
    event.type = MouseEventType::None;
    event.CheckDragEnd();
    event.prevX = previous.x;
    event.prevY = previous.y;
    event.prevGround = previous.ground;
    event.leftDown = leftHeld;
    event.rightDown = rightHeld;
    event.x = x;
    event.y = y;
    event.ground = ground;
    event.type = static_cast<MouseEventType>(MouseEventTypeFor(message, leftHeld, rightHeld, wheelDelta));
    // Only button releases are checked for a drag end.
    if (message == WindowMouseMessage::LeftUp || message == WindowMouseMessage::RightUp)
        event.CheckDragEnd();
}

Rect SizeLimiter::Clamp(const Rect& rectangle, int minWidth, int minHeight)
{
    Rect result = rectangle;
    // Compared unsigned, as a rectangle turned inside out counts as huge.
    if (static_cast<unsigned>(result.right - result.left) < static_cast<unsigned>(minWidth))
        result.right = result.left + minWidth;
    if (static_cast<unsigned>(result.bottom - result.top) < static_cast<unsigned>(minHeight))
        result.bottom = result.top + minHeight;
    return result;
}

} // namespace vorn2
