#pragma once

#include "ui/party/Status.h"

#include <string>

namespace vorn2 {

// The status page of a roster member outside battle, computed as its party
// would field it, where its equipment is changed: the slots open the item
// lists, an item dropped here is equipped or used, a double click takes the
// body or accessory piece off, and a pending item shows its stat changes.
class EqStatus : public Status {
public:
    static constexpr const char* KindName = "EqStatus";
    static constexpr uint32_t RiseColour = 0xFF00FFFF;
    static constexpr uint32_t FallColour = 0xFFFF0000;

    EqStatus();

    const char* ClassName() const override { return KindName; }
    // A text: the member; an integer: the pending item (kind << 16 | id);
    // true: equip it; false: compare with the ex party's leader.
    bool SetValue(const Value& value) override;
    bool OnDrop(DragIcon* icon) override;
    bool OnMouse(WindowManager& manager, MouseEvent& event) override;
    bool ApplyDefinition(WindowManager& manager) override;
    HRESULT Paint(GfxDevice* device, WindowManager& manager) override;
    bool OnLeftClick(int rx, int ry) override;
    bool NeedsRefresh(WindowManager& manager) override;

    bool SetMember(const std::string& name);
    bool SetPending(ItemRef ref);
    // False with nothing pending.
    bool Equip();

    // The mark of a stat change and its colour: "▲ 5" in cyan, "▼ 3" in red.
    static std::string DeltaText(float delta, uint32_t& colour);

    std::string memberName;
    ItemRef pendingItem;
    float statDelta[MemberStatCount] = {};
    bool compareExParty = false;

protected:
    bool ReadValues(WindowManager& manager, StatusValues& values) override;
    HRESULT DrawStatRow(WindowManager& manager, const WindowDef& definition, const char* label) override;

private:
    int seenChange = -1;
};

} // namespace vorn2
