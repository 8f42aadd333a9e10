#pragma once

#include "state/MemberRecord.h"
#include "ui/BaseWindow.h"

#include <string>

namespace vorn2 {

struct WindowDef;

// A member card (picture, level, name, job) with an accept button that
// dismisses the member; main persons cannot be dismissed.
class Discharge : public BaseWindow {
public:
    static constexpr const char* KindName = "Discharge";

    Discharge();

    const char* ClassName() const override { return KindName; }
    // A person name: that roster member's card; false (card kept) when absent.
    bool SetValue(const Value& value) override;
    bool TestValue(const Value& value) override;
    bool ApplyDefinition(WindowManager& manager) override;
    bool OnMouse(WindowManager& manager, MouseEvent& event) override;
    HRESULT Paint(GfxDevice* device, WindowManager& manager) override;
    bool OnLeftClick(int rx, int ry) override;
    void GetHoverRect(Rect& rect, WindowManager& manager, int rx, int ry) override;
    void DescribeParts(WindowManager& manager, std::vector<WindowPart>& parts) override;

    virtual bool Execute();
    bool IsEmpty() const { return member.pason[0] == '\0'; }

    MemberRecord member;
    Rect acceptRect;

protected:
    virtual HRESULT PaintContent(TextureCanvas& canvas, WindowManager& manager, const WindowDef& definition);

    std::string acceptCaption;

private:
    // A name given before the window was linked, looked up at the link.
    std::string pendingName;
};

// Hire candidates one at a time with their price: "next" shows another,
// accept pays and adds the person to the reserve.
class Employ : public Discharge {
public:
    static constexpr const char* KindName = "Employ";

    Employ();

    const char* ClassName() const override { return KindName; }
    // Any flag: the next candidate.
    bool SetValue(const Value& value) override;
    bool OnLeftClick(int rx, int ry) override;
    void GetHoverRect(Rect& rect, WindowManager& manager, int rx, int ry) override;
    void DescribeParts(WindowManager& manager, std::vector<WindowPart>& parts) override;
    bool Execute() override;

    bool NextCandidate();
    // The settings' empprice x the level x the person's emprate, truncated and
    // kept within 0 .. INT32_MAX.
    int Price() const;

    Rect nextRect;

protected:
    HRESULT PaintContent(TextureCanvas& canvas, WindowManager& manager, const WindowDef& definition) override;
};

} // namespace vorn2
