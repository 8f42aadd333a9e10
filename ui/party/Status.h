#pragma once

#include "ui/UnitWindow.h"

#include <string_view>
#include <vector>

namespace vorn2 {

struct WindowDef;

// The status page of one unit: name, job, level, six stat rows, three
// equipment rows and the skill icons, laid out by its definition, with help
// popups on hover and the person's news article on a click of the name.
class Status : public UnitWindow {
public:
    static constexpr const char* KindName = "Status";

    const char* ClassName() const override { return KindName; }
    // A text binds the battle unit of that person name (not in member mode);
    // the answer for a text is false.
    bool SetValue(const Value& value) override;
    bool ApplyDefinition(WindowManager& manager) override;
    bool OnMouse(WindowManager& manager, MouseEvent& event) override;
    HRESULT Paint(GfxDevice* device, WindowManager& manager) override;
    bool OnLeftClick(int rx, int ry) override;
    bool OnMouseMove(int rx, int ry) override;
    void GetHoverRect(Rect& rect, WindowManager& manager, int rx, int ry) override;
    void DescribeParts(WindowManager& manager, std::vector<WindowPart>& parts) override;

    // The left edges of count icons of iconWidth in an area of areaWidth from
    // 0: side by side, or overlapping evenly so the last ends at the area's edge.
    static std::vector<int> SkillIconOffsets(int count, int areaWidth, int iconWidth);
    HRESULT DrawNumber(WindowManager& manager, const char* font, float value, const Rect& rect, uint32_t format);
    const Rect& PlaneRect(std::string_view name) const;

    bool memberMode = false;

protected:
    virtual HRESULT DrawStatRow(WindowManager& manager, const WindowDef& definition, const char* label);
    // The rectangle of skill icon index, window-relative, clipped to the area.
    Rect SkillIconRect(int index) const;


private:
    void ReadPlanes(const WindowDef& definition);
    HRESULT PaintContent(TextureCanvas& canvas, WindowManager& manager, const WindowDef& definition);

    std::vector<std::pair<std::string, Rect>> planes;
    // A name given before the window was linked, bound at the link.
    std::string pendingName;
    Rect iconSize;
    int skillCount = 0;
};

} // namespace vorn2
