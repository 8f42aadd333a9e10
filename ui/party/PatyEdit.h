#pragma once

#include "graphics/Plane.h"
#include "state/FormationPlacer.h"
#include "ui/BaseWindow.h"

#include <string>
#include <vector>

namespace vorn2 {

struct PatyRecord;
struct WindowDef;

// The editor of one party: its members as figures on the formation grid,
// dragged from cell to cell and into the party from other windows, its
// tactics and its escape HP. Every change is written to the game at once;
// nothing of the party is kept between paints.
class PatyEdit : public BaseWindow {
public:
    static constexpr const char* KindName = "PatyEdit";
    static constexpr float CellSize = 32.0f;

    PatyEdit();

    const char* ClassName() const override { return KindName; }
    HRESULT Draw(Canvas& canvas, WindowManager& manager) override;
    // An integer: the party to edit. Anything else changes nothing; always true.
    bool SetValue(const Value& value) override;
    bool OnDrop(DragIcon* icon) override;
    bool OnMouse(WindowManager& manager, MouseEvent& event) override;
    bool ApplyDefinition(WindowManager& manager) override;
    HRESULT Paint(GfxDevice* device, WindowManager& manager) override;
    bool OnLeftClick(int rx, int ry) override;
    bool OnRightDown(WindowManager& manager, MouseEvent& event) override;
    void GetHoverRect(Rect& rect, WindowManager& manager, int rx, int ry) override;
    void DescribeParts(WindowManager& manager, std::vector<WindowPart>& parts) override;

    // The party edited, falling back to party 0 and then to an empty party.
    virtual void LoadParty(PatyRecord& party);
    // Opens the equipment screens of the member at the point; false without one.
    virtual bool SelectMember(int rx, int ry);

    // The square of a cell around the formation's centre, window-relative.
    Rect CellSquare(float cx, float cy) const;
    // The first of the formation's cells that holds the point; -1 for none.
    int CellIndexAt(int rx, int ry) const;
    // The slot of the member whose square holds the point; -1 for none.
    int SlotIndexAt(const PatyRecord& party, int rx, int ry) const;
    std::string MemberNameAt(int rx, int ry);
    bool ChangeEhp(float delta);
    bool CycleTactics();
    int PartyIndex() const { return partyIndex; }
    // The tactics' caption; an unknown value shows as waiting.
    static const char* TacticsName(int tactics);
    static std::string EhpText(float ehp);

    Rect formationRect, ehpRect, tacticsRect, upRect, downRect;

protected:
    void ReadPlanes(const WindowDef& definition);
    bool Store(const PatyRecord& party);

    int partyIndex = 0;
    std::string tagCaption = "Unit";

private:
    std::vector<FormationPlacer::Cell> cells;
    TexRect cellBox;
    int changeMark = -1;
};

} // namespace vorn2
