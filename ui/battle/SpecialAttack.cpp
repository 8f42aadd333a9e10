// The special attack list of the battle.

#include "ui/battle/SpecialAttack.h"

#include "data/SkillTable.h"
#include "graphics/Canvas.h"
#include "platform/font/Font.h"
#include "ui/GameWindowManager.h"
#include "ui/ScreenText.h"
#include "ui/WindowDefine.h"

namespace vorn2 {

SpecialAttack::SpecialAttack()
{
    closable = false;
    draggable = false;
    foldable = true;
    autoPlace = true;
}

Rect SpecialAttack::RowRect(int row) const
{
    Rect rect;
    // A row spans from the icon's left to the name's right edge, one icon height high. Example:
    // icon left 8, top 20, height 32 and name right 200 give, for row 2, position (8, 84) and size
    // 192 × 32.
    rect.SetPosSize(iconRect.left, iconRect.top + row * iconRect.Height(), nameRect.right - iconRect.left,
                    iconRect.Height());
    return rect;
}

int SpecialAttack::RowAt(int rx, int ry) const
{
    // With no rows painted, rowCount is 0 and every point gives -1.
    for (int row = 0; row < rowCount; ++row)
        if (RowRect(row).Contains(rx, ry))
            return row;
    return -1;
}

HRESULT SpecialAttack::Draw(Canvas& canvas, WindowManager& manager)
{
    Attach(manager);
    // Another selection unhides the window and forces a repaint, which binds the new unit.
    if (manager.Host().Battle().CurrentUnit().Get() != unit.Get()) {
        hidden = false;
        renderTexture.Release();
    }
    // The marks are the level and used-special count recorded at the last paint; a change in
    // either rebuilds the rows.
    if (unit && (unit->Level() != levelMark || unit->UsedSpecialCount() != usedMark))
        renderTexture.Release();
    return BaseWindow::Draw(canvas, manager);
}

HRESULT SpecialAttack::Paint(GfxDevice* device, WindowManager& manager)
{
    if (!renderTexture.IsEmpty())
        return S_OK;
    // Starting hidden with no rows means every early return below leaves the window hidden and
    // without clickable rows.
    rowCount = 0;
    hidden = true;
    const WindowDef* definition = manager.Definitions().Find(KindName);
    if (!definition)
        return E_FAIL;
    offsetY = -static_cast<float>(definition->h);
    unit = manager.Host().Battle().CurrentUnit();
    if (!unit)
        return S_FALSE;
    // Recorded before the plane checks, so Draw does not keep releasing the texture for an
    // unchanged unit.
    levelMark = unit->Level();
    usedMark = unit->UsedSpecialCount();
    if (!definition->FindPlane("image") || !definition->FindPlane("name"))
        return E_FAIL;
    iconRect = DefinitionPlane(*definition, "image");
    nameRect = DefinitionPlane(*definition, "name");
    rowCount = unit->AttackSkillCount();
    if (rowCount <= 0)
        return S_FALSE;
    width = definition->w;
    // Rows times icon height plus the icon's top and 8: 3 rows of 32 under a top of 20 give 124.
    height = rowCount * iconRect.Height() + iconRect.top + 8;
    // Placed again with the new size so the window keeps its relative position.
    Layout(manager, relX, relY);
    TextureCanvas canvas;
    HRESULT result = PaintBackground(device, canvas, manager);
    if (FAILED(result))
        return result;
    DrawTagText(manager, KindName, iconRect.right, 1);
    const SkillTable& skills = manager.Host().Skills();
    for (int row = 0; row < rowCount; ++row) {
        const SkillSetEntry skill = unit->AttackSkill(row);
        const int top = iconRect.top + row * iconRect.Height();
        // A row whose icon cannot be drawn gets no name and no break mark; a skill without a
        // record also loses both.
        if (FAILED(canvas.DrawSkillIcon(skill.id, skill.level, static_cast<float>(iconRect.left),
                                        static_cast<float>(top))))
            continue;
        const SkillRecord* record = skills.Get(skill.id);
        if (!record)
            continue;
        DrawWhite(manager, "default", record->str, nameRect.OffsetCopy(0, row * iconRect.Height()), TextVCenter);
        if (unit->IsSpecialUsed(skill.id))
            canvas.DrawBreak(RowRect(row));
    }
    // The window shows only after a paint that got this far.
    hidden = false;
    return S_OK;
}

bool SpecialAttack::OnLeftClick(int rx, int ry)
{
    const int row = RowAt(rx, ry);
    // False outside the rows or with no bound unit, so the click is not consumed.
    if (!unit || row < 0)
        return false;
    const int32_t skillId = unit->AttackSkill(row).id;
    // Skill ids of 0 or below and a special the unit refuses are not consumed either.
    if (skillId <= 0 || !unit->UseSpecial(skillId))
        return false;
    // A used special repaints the rows so its break mark appears.
    renderTexture.Release();
    link.PlaySound("click");
    return true;
}

bool SpecialAttack::OnMouseMove(int rx, int ry)
{
    GameWindowManager* manager = link.GameManager();
    if (!unit || !manager)
        return false;
    const int row = RowAt(rx, ry);
    // Outside every row the help gets skill id 0.
    manager->ShowSkillHelp(row < 0 ? 0 : unit->AttackSkill(row).id, RowRect(row).OffsetCopy(x, y));
    return true;
}

void SpecialAttack::GetHoverRect(Rect& rect, WindowManager&, int rx, int ry)
{
    const int row = RowAt(rx, ry);
    rect = row < 0 ? Rect() : RowRect(row);
}

void SpecialAttack::DescribeParts(WindowManager& manager, std::vector<WindowPart>& parts)
{
    // Nothing is described while the window is hidden, including after a paint that found no rows.
    if (!unit || hidden)
        return;
    for (int row = 0; row < rowCount; ++row) {
        const SkillSetEntry skill = unit->AttackSkill(row);
        const SkillRecord* record = manager.Host().Skills().Get(skill.id);
        std::string label = record ? record->str : std::string();
        if (unit->IsSpecialUsed(skill.id))
            label += " used";
        parts.push_back({"row " + std::to_string(row), label, RowRect(row).OffsetCopy(x, y)});
    }
}

} // namespace vorn2
