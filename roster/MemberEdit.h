#pragma once

#include <string_view>

#include "state/MemberRecord.h"

namespace vorn2 {

class GameData;

// Edits a copy of one roster member and stores it back when it goes out of
// scope; a name the roster lacks gives an editor that refuses every edit.
class MemberEdit {
public:
    MemberEdit(GameData& game, std::string_view pasonName);
    virtual ~MemberEdit();
    MemberEdit(const MemberEdit&) = delete;
    MemberEdit& operator=(const MemberEdit&) = delete;

    bool Fetch(std::string_view pasonName);
    bool ChangeClass(std::string_view jobName);
    bool LearnSkill(const char* skillName, int levels);
    void Commit();

    const MemberRecord& Record() const { return record_; }

private:
    bool Fetched() const { return record_.pason[0] != '\0'; }

    MemberRecord record_;
    GameData& game_;
};

} // namespace vorn2
