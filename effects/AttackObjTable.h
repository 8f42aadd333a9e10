#pragma once

// The attack object table of System/AttackObj.xml: the MP cost its Obj
// elements give the built-in effect names, and its Ex definitions of the
// data-defined attacks in document order.

#include "base/RefCounted.h"
#include "effects/AttackDefs.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vorn2 {

class XmlNode;

class AttackObjTable {
public:
    static constexpr const char* DefaultPath = "System/AttackObj.xml";

    // False for a file that does not load or holds no Obj element; such a
    // file's Ex elements are not read. The costs read so far stay.
    bool Load(std::string_view path);
    // The Obj elements of the root: a nameless one is skipped, a later one
    // of a name replaces the earlier cost.
    bool ReadObjs(const XmlNode& root);
    // The Ex elements of the root; nameless ones are skipped.
    void ReadDefs(const XmlNode& root, std::string_view path);
    // The cost stored for the name; 0 for a name without an Obj.
    float FindMp(const std::string& name) const;

    const std::map<std::string, float>& Costs() const { return mpByName; }
    const std::vector<RefPtr<AttackDef>>& Defs() const { return defs; }

private:
    std::map<std::string, float> mpByName; // byte-wise order
    std::vector<RefPtr<AttackDef>> defs;   // document order
};

} // namespace vorn2
