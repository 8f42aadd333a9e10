#pragma once

#include "base/Geometry.h"
#include "platform/window/Window.h"

namespace vorn2 {

enum class MouseEventType : int {
    None = 0,
    LeftDown = 1,
    RightDown = 2,
    LeftUp = 3,
    RightUp = 4,
    BothDown = 5,
    LeftDblClk = 6,
    RightDblClk = 7,
    DragEnd = 8,
    Move = 9,
    WheelUp = 10,
    WheelDown = 11,
};

// The one mouse record, handed to the windows, the battle and the world map.
struct MouseEvent {
    MouseEventType type = MouseEventType::None;
    void* hwnd = nullptr;
    bool leftDown = false;
    bool rightDown = false;
    MouseEventType dragStartType = MouseEventType::None;
    bool dragging = false;
    int x = 0;
    int y = 0;
    int prevX = 0;
    int prevY = 0;
    Vec3 ground;
    Vec3 prevGround;

    // A release of the button (or either button) that started the current
    // drag becomes DragEnd; tells whether the type is DragEnd.
    bool CheckDragEnd();
};

// Updates the record for one mouse message: the previous position and ground
// point move to prev*, then the held buttons, the position, the ground point
// and the type are set.
void BuildMouseEvent(MouseEvent& event, WindowMouseMessage message, bool leftHeld, bool rightHeld, int wheelDelta,
                     int x, int y, const Vec3& ground);

// Grows a sizing rectangle to the right and downwards to at least the minimum size.
struct SizeLimiter {
    static Rect Clamp(const Rect& rectangle, int minWidth, int minHeight);
};

} // namespace vorn2
