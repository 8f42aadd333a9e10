#pragma once

#include "base/RefCounted.h"
#include "data/ItemTable.h"
#include "graphics/CharaDef.h"
#include "state/MemberRecord.h"
#include "ui/BaseWindow.h"

#include <string>

namespace vorn2 {

class StateServices;

// The small window that follows the mouse while a party member or an item
// is dragged between windows. The window that starts the drag fills it and
// hands it the capture; on release it offers itself to the window under the
// cursor through OnDrop and closes. It never takes a hit, so the window under
// it keeps its hover.
class DragIcon : public BaseWindow {
public:
    enum Kind : int { KindNone = 0, KindMember = 3, KindItem = 4 };

    // now: the game time the member's walk animation counts from.
    explicit DragIcon(double now);

    HRESULT Draw(Canvas& canvas, WindowManager& manager) override;
    HRESULT DrawHover(Canvas& canvas, WindowManager& manager, const MouseEvent& event) override;
    bool HitTest(int px, int py) override;
    bool OnMouse(WindowManager& manager, MouseEvent& event) override;
    HRESULT Paint(GfxDevice* device, WindowManager& manager) override;

    // False when the member's character cannot be had: nothing to show, no drag.
    bool SetMember(const MemberRecord& record, bool fromExParty, const StateServices& services);
    // False for an item id the table does not know.
    bool SetItem(int itemId, const ItemTable& items);
    // Adds the icon and gives it the rest of the drag that the event begins.
    bool StartDrag(WindowManager& manager, MouseEvent& event);

    int kind = KindNone;
    std::string label; // CP932
    RefPtr<CharaDef> chara;
    MemberRecord member;
    ItemRecord itemRecord;
    double startTime = 0.0;
    // Set by the source window when the member comes from the ex party.
    bool fromExParty = false;
    // The drop point relative to the receiving window.
    int dropX = 0;
    int dropY = 0;

private:
    // Closes the icon when the application's drag has stopped; true then.
    bool CloseWhenDragEnded(WindowManager& manager);
};

// Starts dragging a member out of a window on its right press; false when
// the member cannot be shown (no character), so nothing starts.
bool StartMemberDrag(WindowManager& manager, MouseEvent& event, const MemberRecord& record, bool fromExParty);

} // namespace vorn2
