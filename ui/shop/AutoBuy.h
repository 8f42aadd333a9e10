#pragma once

#include "state/MemberRecord.h"
#include "ui/BaseWindow.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vorn2 {

class WindowHost;

// New equipment from the shop for one member, or for every member of every
// party, chosen within the player's money.
struct EquipmentPlan {
    int changes = 0;
    // The money the plan started from, and what is left of it.
    int32_t money = 0;
    int32_t budget = 0;
    // Copies of the members whose equipment changes, as they would be stored.
    std::vector<MemberRecord> members;

    int32_t Cost() const { return money - budget; }
};

// Re-equips party members from the shop: shows how many items would change
// and what it costs; accept pays, and only then stores the new equipment.
class AutoBuy : public BaseWindow {
public:
    static constexpr const char* KindName = "AutoBuy";

    const char* ClassName() const override { return KindName; }
    HRESULT Draw(Canvas& canvas, WindowManager& manager) override;
    // A text names the one member; a flag returns to every member.
    bool SetValue(const Value& value) override;
    bool OnMouse(WindowManager& manager, MouseEvent& event) override;
    HRESULT Paint(GfxDevice* device, WindowManager& manager) override;
    bool OnLeftClick(int rx, int ry) override;
    void GetHoverRect(Rect& rect, WindowManager& manager, int rx, int ry) override;
    void DescribeParts(WindowManager& manager, std::vector<WindowPart>& parts) override;

    // Adds the member's changes to the plan; a name off the roster adds nothing.
    int EquipMember(const std::string& name, EquipmentPlan& plan);
    // Slot 0 of every party, then slot 1 of every party, and so on up to
    // the member limit: leaders are served first.
    int EquipAll(EquipmentPlan& plan);
    // The plan for what the window shows, starting from the player's money.
    EquipmentPlan Plan();
    // Pays the plan's cost and stores its members; a refused payment changes nothing.
    bool Apply(const EquipmentPlan& plan);

    const std::string& MemberName() const { return memberName; }

private:
    void OnAttach(WindowManager& manager) override;

    // The host of the manager the window is linked to.
    WindowHost* host = nullptr;
    Rect acceptRect;
    std::string memberName;
    int32_t seenChange = 0;
};

} // namespace vorn2
