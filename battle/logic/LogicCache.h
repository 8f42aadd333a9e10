#pragma once

// The compiled behaviour programs of the run, by name.

#include "battle/logic/Logic.h"

#include <map>
#include <string>
#include <string_view>

namespace vorn2 {

class SkillTable;

// A program is compiled once per name and kept for the whole run; a name
// that failed is tried again at the next request.
class LogicCache {
public:
    explicit LogicCache(const SkillTable* skills = nullptr) : skills(skills) {}

    void SetSkills(const SkillTable* table) { skills = table; }
    // Null when the program cannot be read.
    const Logic* Get(std::string_view name);
    // At the end of a battle: what the programs' scripts did in it is forgotten.
    void ForgetScriptRecords();

private:
    const SkillTable* skills;
    std::map<std::string, Logic, std::less<>> programs;
};

} // namespace vorn2
