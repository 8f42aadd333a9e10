/*
 * Points the party editor at the ex party. Every load reads party ExPatyIndex, or an empty party
 * if that read fails. Choosing a member also sets the EqStatus window's value to false.
 */
#include "ui/party/ExPatyEdit.h"

#include "state/GameData.h"
#include "state/PatyRecord.h"
#include "ui/GameWindowManager.h"
#include "ui/WindowCommands.h"

namespace vorn2 {

ExPatyEdit::ExPatyEdit()
{
    tagCaption = "Paty";
    partyIndex = ExPatyIndex;
}

void ExPatyEdit::LoadParty(PatyRecord& party)
{
    // Undoes any index SetValue chose, so Store and drags act on the ex party.
    partyIndex = ExPatyIndex;
    GameData* game = link.Game();
    if (!game || !game->GetPaty(ExPatyIndex, party))
        party = PatyRecord();
}

bool ExPatyEdit::SelectMember(int rx, int ry)
{
    const std::string name = MemberNameAt(rx, ry);
    GameWindowManager* manager = link.GameManager();
    if (name.empty() || !manager)
        return false;
    ShowEquipmentByName(*manager, name);
    if (BaseWindow* status = manager->FindWindow("EqStatus"))
        status->SetValue(Value(false));
    return true;
}

} // namespace vorn2
