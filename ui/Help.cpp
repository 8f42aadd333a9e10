/*
 * Implements the help popup. SetContent stores a title and text and drops the cached texture, and
 * AddSkillId queues skill icons. Paint rebuilds the texture only after it has been dropped, laying
 * the parts out through MeasureContent and Layout. Draw and OnMouse keep touchedAt current while
 * the cursor is on sourceRect or the popup, and hide it once HideDelay has passed. Only SetContent
 * makes it visible again.
 */
#include "ui/Help.h"

#include "data/SkillTable.h"
#include "graphics/Canvas.h"
#include "ui/WindowHost.h"
#include "ui/WindowManager.h"

namespace vorn2 {

Help::Help()
{
    // Starts hidden and cannot be closed; SetContent is what first shows it.
    closable = false;
    hidden = true;
}

bool Help::SetContent(WindowManager& manager, const char* newTitle, const char* newText)
{
    if (!newText)
        return false;
    // Unhiding and refreshing the time come before the same-content check, so repeating the
    // current text keeps the popup up without repainting it.
    hidden = false;
    touchedAt = manager.Host().Now();
    std::string shownTitle = newTitle ? newTitle : "";
    if (text == newText && title == shownTitle)
        return false;
    // Releasing the texture makes the next Paint lay out the new content. Icons must be added
    // after this call and before that paint, because AddSkill does not release the texture.
    manager.BringToFront(this);
    title = std::move(shownTitle);
    text = newText;
    skills.clear();
    renderTexture.Release();
    return true;
}

bool Help::AddSkill(const SkillTable& table, const std::string& name, int level)
{
    // A lookup result below 1 is refused by AddSkillId, so nothing is queued for it.
    return AddSkillId(table.Names().Find(name), level);
}

bool Help::AddSkillId(int skillId, int level)
{
    if (skillId < 1)
        return false;
    skills.emplace_back(skillId, level);
    return true;
}

void Help::Layout(WindowManager& manager, Rect& content)
{
    const WindowDef* def = manager.Definitions().Find(KindName);
    if (!def)
        return;
    Rect message;
    if (const WindowPlane* plane = def->FindPlane("msg"))
        message.SetPosSize(plane->x, plane->y, plane->w, plane->h);
    // Keeps the definition's margins around the content. For example, a definition 200 wide with a
    // "msg" plane 160 wide and content 100 wide gives a width of 140. Without a "msg" plane,
    // message stays a default Rect.
    width = def->w + content.Width() - message.Width();
    height = def->h + content.Height() - message.Height();
    content.Offset(message.left, message.top);
}

void Help::MeasureContent(WindowManager& manager, Rect& titleRect, Rect& textRect, Rect& iconRow)
{
    FontManager& fonts = manager.Fonts();
    fonts.Measure(textRect, "default", text.c_str());
    titleRect = Rect();
    iconRow = Rect();
    Rect content = textRect;
    if (!title.empty()) {
        fonts.Measure(titleRect, "info", title.c_str());
        // The text moves down by the title's height plus TitleGap; a title 16 high puts the text
        // 19 lower.
        textRect.Offset(0, titleRect.Height() + TitleGap);
        content = textRect;
        content.Union(titleRect);
    }
    if (!skills.empty()) {
        iconRect = manager.Host().Skills().GetIconRect();
        // The icon row starts at the content's bottom-left corner and is one icon wide per skill;
        // 3 skills with 24-wide icons make it 72 wide.
        iconRow.SetPosSize(content.left, content.bottom, static_cast<int>(skills.size()) * iconRect.Width(),
                           iconRect.Height());
        content.Union(iconRow);
    }
    Layout(manager, content);
    // Layout moved content to the "msg" plane's origin, so all three rectangles follow it by the
    // same offset.
    titleRect.Offset(content.left, content.top);
    textRect.Offset(content.left, content.top);
    iconRow.Offset(content.left, content.top);
}

HRESULT Help::Paint(GfxDevice* device, WindowManager& manager)
{
    // A cached texture is reused as it is; only SetContent releases it.
    if (!renderTexture.IsEmpty())
        return S_OK;
    Rect titleRect, textRect, iconRow;
    MeasureContent(manager, titleRect, textRect, iconRow);
    TextureCanvas canvas;
    HRESULT result = PaintBackground(device, canvas, manager);
    if (FAILED(result))
        return result;
    for (size_t i = 0; i < skills.size(); ++i)
        canvas.DrawSkillIcon(skills[i].first, skills[i].second,
                             static_cast<float>(iconRow.left + static_cast<int>(i) * iconRect.Width()),
                             static_cast<float>(iconRow.top));
    DrawTagText(manager, KindName, 8, 1);
    manager.Fonts().DrawText("default", text.c_str(), textRect, 0, 0xFFFFFFFF);
    if (!title.empty())
        manager.Fonts().DrawText("info", title.c_str(), titleRect, 0, 0xFFFFFFFF);
    return S_OK;
}

HRESULT Help::Draw(Canvas& canvas, WindowManager& manager)
{
    const MouseEvent& mouse = manager.Host().Mouse();
    double now = manager.Host().Now();
    // Hovering the explained rectangle counts as touching the popup, which keeps it from timing
    // out.
    if (sourceRect.Contains(mouse.x, mouse.y))
        touchedAt = now;
    if (now - touchedAt > HideDelay)
        hidden = true;
    return BaseWindow::Draw(canvas, manager);
}

bool Help::OnMouse(WindowManager& manager, MouseEvent& event)
{
    // A right double-click dismisses the popup. While hidden it returns false, so the event goes
    // on to other windows.
    if (event.type == MouseEventType::RightDblClk)
        hidden = true;
    if (hidden)
        return false;
    touchedAt = manager.Host().Now();
    return BaseWindow::OnMouse(manager, event);
}

} // namespace vorn2
