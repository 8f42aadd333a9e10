/*
 * Plans shop equipment for one named member, or for every party member, within the player's money.
 * Paint shows the change count and the cost, and Draw repaints whenever the game's change count
 * moves. A click on accept builds the plan again, pays for it, and only after payment stores the
 * changed members.
 */
#include "ui/shop/AutoBuy.h"

#include "base/StringHelpers.h"
#include "base/Text.h"
#include "graphics/Canvas.h"
#include "roster/ItemManager.h"
#include "state/GameData.h"
#include "ui/ScreenText.h"
#include "ui/WindowHost.h"
#include "ui/WindowManager.h"

namespace vorn2 {

void AutoBuy::OnAttach(WindowManager& manager)
{
    // Cached at attach; until then every planning method answers 0 or an empty plan.
    host = &manager.Host();
}

bool AutoBuy::SetValue(const Value& value)
{
    if (value.GetKind() == Value::Kind::Text) {
        memberName = value.AsText();
        renderTexture.Release();
        return true;
    }
    if (value.GetKind() == Value::Kind::Bool) {
        // A flag clears the name, and the texture is released only when there was a name to clear.
        if (!memberName.empty()) {
            memberName.clear();
            renderTexture.Release();
        }
        return true;
    }
    return false;
}

int AutoBuy::EquipMember(const std::string& name, EquipmentPlan& plan)
{
    if (!host)
        return 0;
    GameData& game = host->Game();
    MemberRecord member;
    if (!game.GetMember(name, member))
        return 0;
    // The choice works on the local copy and spends from plan.budget, so each member gets less of
    // what earlier members left.
    const int changes = host->ItemRules().ChooseEquipment(member, plan.budget, game.Services());
    if (changes > 0) {
        plan.changes += changes;
        // Only members whose equipment changes are kept for storing.
        plan.members.push_back(member);
    }
    return changes;
}

int AutoBuy::EquipAll(EquipmentPlan& plan)
{
    if (!host)
        return 0;
    const GameData& game = host->Game();
    int changes = 0;
    // Slot-major order: with parties A and B, this runs A slot 0, B slot 0, A slot 1, B slot 1. A
    // party shorter than the slot is skipped for that slot.
    for (int slot = 0; slot < game.Settings().maxmember; ++slot)
        for (const PatyRecord& party : game.Parties())
            if (slot < party.Count())
                changes += EquipMember(std::string(party.slots[static_cast<size_t>(slot)].Name()), plan);
    return changes;
}

EquipmentPlan AutoBuy::Plan()
{
    EquipmentPlan plan;
    if (!host)
        return plan;
    // Money and budget start equal, and Cost is what the choices spent. For example, 1000 with 350
    // left costs 650.
    plan.money = plan.budget = host->Game().Money();
    if (memberName.empty())
        EquipAll(plan);
    else
        EquipMember(memberName, plan);
    return plan;
}

bool AutoBuy::Apply(const EquipmentPlan& plan)
{
    GameData& game = host->Game();
    // A refused payment returns before any member is stored.
    if (!game.Pay(plan.Cost()))
        return false;
    for (const MemberRecord& member : plan.members)
        game.StoreMember(member);
    return true;
}

HRESULT AutoBuy::Draw(Canvas& canvas, WindowManager& manager)
{
    if (manager.Host().Game().ChangeCount() != seenChange)
        renderTexture.Release();
    return BaseWindow::Draw(canvas, manager);
}

HRESULT AutoBuy::Paint(GfxDevice* device, WindowManager& manager)
{
    if (!renderTexture.IsEmpty())
        return S_OK;
    const WindowDef* def = manager.Definitions().Find(ClassName());
    if (!def)
        return E_FAIL;
    width = def->w;
    height = def->h;
    acceptRect = DefinitionRect(*def, "accept");
    GameData& game = manager.Host().Game();
    // Recorded before the plan is built, so a later game change repaints with a fresh plan.
    seenChange = game.ChangeCount();
    TextureCanvas canvas;
    HRESULT result = PaintBackground(device, canvas, manager);
    if (FAILED(result))
        return result;
    DrawTagText(manager, ClassName(), 8, 1);
    // Built only to show; nothing is paid or stored here.
    const EquipmentPlan plan = Plan();
    FontManager& fonts = manager.Fonts();
    std::string text;
    fonts.DrawDefault(FormatString(text, Utf8ToCp932("装備変更 %2d 個").c_str(), plan.changes).c_str(),
                      DefinitionRect(*def, "count"), AlignCenter, OpaqueWhite);
    fonts.DrawDefault(FormatString(text, Utf8ToCp932("費用 %6d %s").c_str(), plan.Cost(),
                                   MoneyLabel(game).c_str())
                          .c_str(),
                      DefinitionRect(*def, "money"), AlignCenter, OpaqueWhite);
    fonts.DrawDefault(Utf8ToCp932("購入する").c_str(), acceptRect, AlignCenter, OpaqueWhite);
    return S_OK;
}

bool AutoBuy::OnMouse(WindowManager& manager, MouseEvent& event)
{
    Attach(manager);
    return BaseWindow::OnMouse(manager, event);
}

bool AutoBuy::OnLeftClick(int rx, int ry)
{
    if (!acceptRect.Contains(rx, ry) || !link.IsLinked() || !host)
        return true;
    // Built again at the click, so money spent since the paint is counted. A plan with no changes
    // does nothing.
    const EquipmentPlan plan = Plan();
    if (plan.changes <= 0)
        return true;
    // On a refused payment the window stays open and nothing is stored.
    if (!Apply(plan))
        return false;
    link.Manager()->Host().PlaySound("money");
    Dismiss(*link.Manager());
    return true;
}

void AutoBuy::GetHoverRect(Rect& rect, WindowManager&, int rx, int ry)
{
    rect = acceptRect.Contains(rx, ry) ? acceptRect : Rect();
}

void AutoBuy::DescribeParts(WindowManager&, std::vector<WindowPart>& parts)
{
    parts.push_back(WindowPart{"accept", Utf8ToCp932("購入する"), acceptRect.OffsetCopy(x, y)});
}

} // namespace vorn2
