/*
 * Maps slash commands onto the window manager: the "window" group takes its sub-command from token
 * 1 and a window kind from token 2, and the "tutorial" group starts a tutorial by name.
 * Sub-commands that create or close windows act on the kind alone, while later ones act on the
 * first window of that kind found and fail when there is none. The equipment and status helpers
 * prepare several related windows for one roster member or battle unit.
 */
#include "ui/WindowCommands.h"

#include "base/StringHelpers.h"
#include "base/Value.h"
#include "events/SlashCommand.h"
#include "state/GameData.h"
#include "state/MemberRecord.h"
#include "ui/FieldWindow.h"
#include "ui/GameWindowManager.h"
#include "ui/WindowHost.h"

#include <string>

namespace vorn2 {

namespace {

// The parameter token: absent or empty gives the empty value.
Value Parameter(const StringList& tokens, size_t index)
{
    const std::string& text = tokens.At(index);
    // An empty token becomes an empty Value, so the window opens with no parameter.
    return text.empty() ? Value() : Value(text);
}

// Read from the leading characters: "100%" is 100 percent.
float Percent(const std::string& token)
{
    // "50%" gives 0.5, which is how pos reads its coordinates.
    return LeadingFloat(token) * 0.01f;
}

bool RunTutorialCommand(GameWindowManager& manager, const SlashCommand& command)
{
    // Fails without a tutorial name in token 1.
    return command.Count() >= 2 && manager.StartTutorial(command.At(1));
}

} // namespace

void RegisterWindowSlashGroups(SlashGroups& groups, GameWindowManager& manager)
{
    // Both lambdas hold the manager by reference, so it must outlive the registered groups.
    groups.Register("window", [&manager](const SlashCommand& command, EventHost&) {
        return RunWindowCommand(manager, command);
    });
    groups.Register("tutorial", [&manager](const SlashCommand& command, EventHost&) {
        return RunTutorialCommand(manager, command);
    });
}

bool RunWindowCommand(GameWindowManager& manager, const SlashCommand& command)
{
    const std::string& verb = command.At(1);
    const std::string& kind = command.At(2);
    if (verb == "show")
        return manager.ShowWindow(kind, Parameter(command, 3)) != nullptr;
    if (verb == "new")
        return manager.NewWindow(kind, Parameter(command, 3)) != nullptr;
    if (verb == "comwnd")
        return manager.OpenCommandWindow(kind);
    if (verb == "close") {
        // With no kind every window is dismissed, and the command always succeeds.
        if (!kind.empty())
            return manager.DismissByKind(kind);
        manager.DismissAll();
        return true;
    }
    if (verb == "nextmsg")
        return manager.Host().PostCloseWindow();
    // The sub-commands below act on an existing window of the kind in token 2.
    BaseWindow* window = manager.FindWindow(kind);
    if (verb == "pos") {
        if (!window)
            return false;
        // Tokens 3 and 4 are percentages, so "pos/Status/50%/25%" places the window at 0.5 and
        // 0.25.
        window->Layout(manager, Percent(command.At(3)), Percent(command.At(4)));
        return true;
    }
    if (verb == "restore") {
        if (!window)
            return false;
        GfxDevice* device = manager.Host().Device();
        // The discard drops the window's textures and the repaint follows it, so the window is
        // rebuilt from scratch.
        window->Notify(device, manager, NotifyDiscard);
        window->Notify(device, manager, NotifyRepaint);
        return true;
    }
    if (verb == "shopitem") {
        manager.ShowWindow("ShopList", Value());
        manager.ShowWindow("ItemList", Value());
        return true;
    }
    if (verb == "inmsg")
        return manager.AddInputListener(window);
    if (verb == "frame")
        return manager.SetSkin(LeadingInteger(kind));
    if (verb == "nomsg")
        return !manager.HasBlocking();
    if (verb == "filter") {
        // The picture path is resolved inside the game folder when it loads.
        BaseWindow* field = manager.FindWindow(FieldWindow::KindName);
        // Tokens from 2 on are joined again, so a path that contains "/" reaches the field window
        // whole.
        return field && field->SetValue(Value(command.JoinFrom(2)));
    }
    return false;
}

bool ShowEquipment(GameWindowManager& manager, int personId)
{
    GameData& game = manager.Host().Game();
    MemberRecord member;
    if (!game.GetMemberById(personId, member))
        return false;
    const Value equipTypes(member.GetEquipTypes(game.Services()));
    // Both lists, when open, take the member's equipment types as their filter.
    for (const char* list : {"ItemList", "ShopList"})
        if (BaseWindow* window = manager.FindWindow(list))
            window->SetValue(equipTypes);
    const std::string pason = MakeString(member.pason);
    const int party = game.FindPatyOf(pason.c_str());
    // A member who is in no party leaves the party edit window as it is.
    if (party >= 0)
        if (BaseWindow* window = manager.FindWindow("PatyEdit"))
            window->SetValue(Value(static_cast<int32_t>(party)));
    if (BaseWindow* status = manager.ShowWindow("EqStatus", Value()))
        status->SetValue(Value(pason));
    return true;
}

bool ShowEquipmentByName(GameWindowManager& manager, std::string_view personName)
{
    return ShowEquipment(manager, manager.Host().Game().Services().PasonId(personName));
}

bool ShowUnitStatus(GameWindowManager& manager, WindowUnit* unit)
{
    const Value shown(static_cast<void*>(unit));
    for (const char* kind : {"Status", "MiniStatus"}) {
        // A Status or MiniStatus window already showing the unit is raised, Status searched first.
        if (BaseWindow* open = manager.FindWindow(kind, shown)) {
            manager.BringToFront(open);
            return true;
        }
    }
    return manager.NewWindow("Status", shown) != nullptr;
}

} // namespace vorn2
