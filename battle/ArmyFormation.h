#pragma once

// The army formations of Data/ArmyFormation.xml: named arrangements of the
// player's saved parties around a centre, and named layouts of the members
// inside one party.

#include "base/Result.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vorn2 {

class XmlNode;

// One party of a formation: a saved party of the player, its offset from
// the centre in world units and its facing relative to the formation's, in
// half-turns.
struct FormationEntry {
    int32_t id = 0;
    float x = 0.0f;
    float y = 0.0f;
    float dir = 0.0f;
};

struct Formation {
    std::string name;
    std::vector<FormationEntry> entries; // document order
};

// A member's offset in formation cells (multiples of the "formation" spacing).
struct LayoutOffset {
    float x = 0.0f;
    float y = 0.0f;
};

struct FormationLayout {
    std::string name;
    std::vector<LayoutOffset> offsets; // first member first
};

// A point on the ground with a facing in half-turns.
struct FormationPlace {
    float x = 0.0f;
    float y = 0.0f;
    float dir = 0.0f;
};

class ArmyFormation {
public:
    static constexpr const char* DefinitionFile = "Data/ArmyFormation.xml";

    // The XML layer's error when the file is missing or does not parse
    // (nothing is kept then); S_OK otherwise.
    HRESULT Load();
    HRESULT LoadFile(std::string_view path);
    // From the root element: formations without a name or without entries
    // and layouts without a name are skipped; a later one of the same name
    // replaces an earlier one.
    void Read(const XmlNode& root);
    void Clear();

    // The layout's offsets; null when there is no such layout.
    const std::vector<LayoutOffset>* FindLayout(const std::string& name) const;
    // The named formation, else the one whose name sorts first; null when
    // there are none.
    const Formation* FindFormation(const std::string& name) const;
    // The entry's centre and facing with the formation standing at centre:
    // its offset turned by the centre's facing, its own facing added.
    static FormationPlace PlaceEntry(const FormationEntry& entry, const FormationPlace& centre);

    const std::map<std::string, Formation>& Formations() const { return formations; }
    const std::map<std::string, FormationLayout>& Layouts() const { return layouts; }

private:
    std::map<std::string, Formation> formations;
    std::map<std::string, FormationLayout> layouts;
};

} // namespace vorn2
