#pragma once

#include "graphics/Plane.h"
#include "ui/party/PartyListWindow.h"

#include <string>

namespace vorn2 {

struct MemberRecord;
struct PatyRecord;

// The party-organisation screen: every numbered party as a row of member
// portraits in one scrolling panel (plus an empty row for a new party), and
// five command buttons. Members are dragged with the right button between
// rows, onto the buttons or onto other windows; items dropped on a member are
// used or equipped; a click on a member opens its equipment screens.
class Division : public PartyListWindow {
public:
    static constexpr const char* KindName = "Division";
    static constexpr const char* TrainingScript = "Event/Training.xml";

    Division();

    const char* ClassName() const override { return KindName; }
    bool OnDrop(DragIcon* icon) override;
    bool OnLeftClick(int rx, int ry) override;
    bool OnMouseMove(int rx, int ry) override;
    bool OnRightDown(WindowManager& manager, MouseEvent& event) override;
    void GetHoverRect(Rect& rect, WindowManager& manager, int rx, int ry) override;
    void DescribeParts(WindowManager& manager, std::vector<WindowPart>& parts) override;
    HRESULT PaintArea(GfxDevice* device, WindowManager& manager, int index) override;

    // The (party, slot) cell under a window-relative point; false outside every cell.
    bool CellAt(int px, int py, int& party, int& slot);
    // The cell on the window, clipped to the panel; empty for party -1.
    Rect CellRect(int party, int slot);
    bool OpenPatyEdit(const char* pason, bool fromExParty);
    int RowCount() const { return rowCount; }

    // Planes of the "Division" definition, read at every paint.
    Rect patysRect, patyRect, memberRect, levtagRect, comRect;
    Rect trainingRect, buyRect, formRect, stockRect, employRect;
    bool allowNewParty = true;

protected:
    const char* Caption() const override { return "MainMember"; }
    void ReadDefinition(const WindowDef& definition) override;
    void PaintFrameContent(TextureCanvas& canvas, WindowManager& manager) override;
    virtual void CommandHoverRect(Rect& rect, int rx, int ry);
    virtual HRESULT DrawPartyRow(Canvas& canvas, WindowManager& manager, const PatyRecord& party, int ox, int oy);
    virtual HRESULT DrawMember(Canvas& canvas, WindowManager& manager, const MemberRecord& record, int ox, int oy);

private:
    // The command button under a point of the command area, in the order given.
    const Rect* ButtonAt(int rx, int ry, std::initializer_list<const Rect*> order) const;

    int maxPaty = 0;
    int maxMember = 0;
    int rowCount = 0;
    TexRect badgeImage;
    bool badgeFetched = false;
};

} // namespace vorn2
