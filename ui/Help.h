#pragma once

#include "ui/BaseWindow.h"

#include <string>
#include <utility>
#include <vector>

namespace vorn2 {

class SkillTable;

// The one help popup: a title, a text below it and a row of skill icons,
// sized to its content. It stays while the cursor is over the explained
// rectangle or the popup and hides itself a second after it left both.
class Help : public BaseWindow {
public:
    static constexpr const char* KindName = "Help";
    static constexpr double HideDelay = 1000.0;
    // Between the title and the text.
    static constexpr int TitleGap = 3;

    Help();

    const char* ClassName() const override { return KindName; }
    HRESULT Draw(Canvas& canvas, WindowManager& manager) override;
    bool OnMouse(WindowManager& manager, MouseEvent& event) override;
    HRESULT Paint(GfxDevice* device, WindowManager& manager) override;

    // False for a null text, and when title and text are the ones shown
    // (the popup shows again either way); otherwise raises it with the new
    // content and no icons.
    bool SetContent(WindowManager& manager, const char* newTitle, const char* newText);
    bool AddSkill(const SkillTable& skills, const std::string& name, int level);
    bool AddSkillId(int skillId, int level);
    // Fits the window to a content rectangle: the definition's size holds a
    // content as large as its plane "msg". Moves content to where "msg" starts.
    void Layout(WindowManager& manager, Rect& content);
    // Where the last paint put the title, the text and the icon row.
    void MeasureContent(WindowManager& manager, Rect& titleRect, Rect& textRect, Rect& iconRow);

    double touchedAt = 0.0;
    std::string text;
    std::string title;
    Rect iconRect;
    Rect sourceRect; // screen pixels
    std::vector<std::pair<int, int>> skills; // id, level
};

} // namespace vorn2
