#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/FixedName.h"
#include "base/Result.h"
#include "data/ItemTable.h"

namespace vorn2 {

class XmlNode;

// A skill learned when the member's total level reaches lev (at least 1).
struct SkillEntry {
    char name[FixedNameSize] = {};
    int32_t lev = 1;

    std::string_view Name() const { return FixedNameView(name); }
};

enum BattleType : int32_t { Normal = 0, NoMove = 1, NoBat = 2, Raging = 3, Escape = 4, Block = 5 };

int32_t ParseBattleType(std::string_view text);

// When the node has the attribute, stores its float value (0.0 when it is not
// a number) and answers true; otherwise leaves out unchanged.
bool ReadFloatIfPresent(float& out, const XmlNode& node, const char* name);
// Appends the entry of each Skill child; false (list unchanged) without one.
bool ReadSkillList(std::vector<SkillEntry>& list, const XmlNode& node);
bool ReadSkillEntry(std::vector<SkillEntry>& list, const XmlNode& node);
// Growth or base values given in percent: the base copy, overwritten by the
// attributes of the named child when there is one, stored times 0.01.
void ReadPercentStats(float (&out)[StatCount], const float (&base)[StatCount], const XmlNode& parent,
    const char* childName);

struct JobRecord {
    std::string name;
    std::string str;
    std::string help;
    float grow[StatCount] = {};
    std::string tex;
    std::string equip;
    int32_t battle = Normal;
    int32_t weprnd = 0;
    std::string mov;
    std::string next;
    std::string logic;
    std::vector<SkillEntry> skills;
    std::vector<int16_t> defwep;
};

// The read-only table of jobs; the job named "default" is the template of
// later jobs and the answer for names the table lacks.
class JobTable {
public:
    HRESULT Load();
    HRESULT LoadFile(std::string_view path);
    HRESULT ReadJob(const XmlNode& node);

    const JobRecord& Find(std::string_view name) const;
    const std::map<std::string, JobRecord, std::less<>>& Jobs() const { return jobs_; }

private:
    std::map<std::string, JobRecord, std::less<>> jobs_;
    JobRecord default_;
};

} // namespace vorn2
