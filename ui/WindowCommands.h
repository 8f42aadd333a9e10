#pragma once

#include <string_view>

namespace vorn2 {

class GameWindowManager;
class SlashCommand;
class SlashGroups;
class WindowUnit;

// The slash-command groups of the windows: "window" (show, new, comwnd,
// close, nextmsg, pos, restore, shopitem, inmsg, frame, nomsg, filter) and
// "tutorial".
void RegisterWindowSlashGroups(SlashGroups& groups, GameWindowManager& manager);

// The window group, tokens as split at "/" with "window" in token 0. False
// for an unknown sub-command and when the command found nothing to act on.
bool RunWindowCommand(GameWindowManager& manager, const SlashCommand& command);

// The equipment screen of a roster member: the item and shop lists filter
// by what the member can equip, the party edit shows the member's party and
// the EqStatus window shows the member. False for a person the roster lacks.
bool ShowEquipment(GameWindowManager& manager, int personId);
bool ShowEquipmentByName(GameWindowManager& manager, std::string_view personName);
// Raises the Status or MiniStatus window showing the unit, else opens a Status window for it.
bool ShowUnitStatus(GameWindowManager& manager, WindowUnit* unit);

} // namespace vorn2
