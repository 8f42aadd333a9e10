/*
 * Loads one named member into a local record when built, runs class and skill changes through
 * MemberGrowth on that copy, and writes the copy back with StoreMember in Commit, which the
 * destructor also calls.
 */
#include "roster/MemberEdit.h"

#include "roster/MemberGrowth.h"
#include "state/GameData.h"

namespace vorn2 {

MemberEdit::MemberEdit(GameData& game, std::string_view pasonName) : game_(game)
{
    Fetch(pasonName);
}

MemberEdit::~MemberEdit()
{
    Commit();
}

bool MemberEdit::Fetch(std::string_view pasonName)
{
    record_ = MemberRecord();
    if (game_.GetMember(pasonName, record_))
        return true;
    // Cleared again so nothing a failed lookup left behind is kept, and the empty name makes later
    // edits and Commit do nothing.
    record_ = MemberRecord();
    return false;
}

bool MemberEdit::ChangeClass(std::string_view jobName)
{
    return Fetched() && MemberGrowth(record_, game_.Services()).ChangeClass(jobName);
}

bool MemberEdit::LearnSkill(const char* skillName, int levels)
{
    return Fetched() && MemberGrowth(record_, game_.Services()).LearnSkill(skillName, levels);
}

void MemberEdit::Commit()
{
    if (Fetched())
        game_.StoreMember(record_);
}

} // namespace vorn2
