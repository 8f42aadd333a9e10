#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/NameRegistry.h"
#include "base/Result.h"
#include "data/JobTable.h"

namespace vorn2 {

class XmlNode;

struct PasonRecord {
    std::string name;
    std::string str;
    std::string help;
    std::string news;
    bool main = false;
    std::string job;
    std::string equip;
    std::string tex;
    std::string logic;
    float emprate = 0.0f;
    float param[StatCount] = {};
    float grow[StatCount] = {};
    std::vector<SkillEntry> skills;
    std::vector<int16_t> empeq;
    std::vector<int16_t> defwep;
};

// The read-only table of persons. Every person name is interned into a
// person id, the key of the member roster; the person named "default" is the
// template of later persons and the answer for ids the table lacks.
class PasonTable {
public:
    HRESULT Load();
    HRESULT LoadFile(std::string_view path);
    HRESULT ReadPason(const XmlNode& node, bool main, bool employ);

    const PasonRecord& Get(int id) const;
    const PasonRecord& Find(std::string_view name) const;
    bool IsMain(int id) const { return Get(id).main; }
    // Id of a person name, -1 when the table never read it.
    int PasonId(std::string_view name) const;

    const std::set<int>& Employable() const { return employable_; }
    const std::map<int, PasonRecord>& Pasons() const { return pasons_; }

private:
    NameRegistry names_;
    std::map<int, PasonRecord> pasons_;
    std::set<int> employable_;
    PasonRecord default_;
};

} // namespace vorn2
