#pragma once

#include "base/Result.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace vorn2 {

class LandTypeTable;
class XmlNode;

// How a move type fares on one land type.
struct MoveEntry {
    float mov = 1.0f;     // speed factor on that ground
    float dmg = 1.0f;     // factor on the damage taken standing there
    int32_t unradar = 0;  // non-zero: units off the player's side are hidden there
};

// A named set of movement factors, one entry per land type number.
class MoveType {
public:
    static constexpr int EntryCount = 256;

    MoveType();
    virtual ~MoveType() = default;
    MoveType(const MoveType&) = default;
    MoveType& operator=(const MoveType&) = default;

    // From a "MoveType" element; the land types are resolved by name through
    // the table, so its land types must be loaded. False without a name.
    bool Parse(const LandTypeTable& table, const XmlNode& element);

    // Land type numbers of any width index the entries by their low byte.
    const MoveEntry& Entry(int landType) const { return entries[static_cast<size_t>(landType & 0xFF)]; }
    MoveEntry& Entry(int landType) { return entries[static_cast<size_t>(landType & 0xFF)]; }

    float speed = 1.0f;
    std::array<MoveEntry, EntryCount> entries;
    std::string name;
};

struct LandTypeRecord {
    std::string name;
    int number = 0;
};

// The land types (number to name), their textures (name to image path) and
// the move types, read once from Data/LandType.xml and Data/MovType.xml.
class LandTypeTable {
public:
    virtual ~LandTypeTable() = default;

    // The land types, then the move types; the first failure is returned.
    HRESULT Load();
    HRESULT LoadLandTypes(std::string_view path);
    HRESULT LoadMoveTypes(std::string_view path);

    // The name of the number; a number the table lacks gives the name of the
    // lowest-numbered type, an empty table an empty name.
    std::string GetTypeName(int number) const;
    // The image of the name; a name the table lacks gives the path of the
    // bytewise smallest name, an empty table an empty path.
    std::string GetTexturePath(const std::string& name) const;
    // The move type of the name; the default one for an empty or unknown name.
    const MoveType& FindMoveType(const std::string& name) const;
    // Sets the entry of every land type number of that name; how many were set.
    int SetEntryByTypeName(MoveType& moveType, const std::string& typeName, const MoveEntry& entry) const;

    const std::map<int, LandTypeRecord>& LandTypes() const { return landTypes; }
    const std::map<std::string, std::string>& TexturePaths() const { return texturePaths; }
    const std::map<std::string, MoveType>& MoveTypes() const { return moveTypes; }
    const MoveType& DefaultMoveType() const { return defaultMoveType; }

private:
    std::map<std::string, std::string> texturePaths;
    std::map<int, LandTypeRecord> landTypes;
    std::map<std::string, MoveType> moveTypes;
    MoveType defaultMoveType;
};

} // namespace vorn2
