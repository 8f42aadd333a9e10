/*
 * Reads the land types, their texture paths and the move types from two XML files, and answers
 * lookups on them. Land types must be loaded before move types, because MoveType::Parse resolves
 * each "Mov" child by land type name through SetEntryByTypeName on the already-filled table.
 * Lookups fall back instead of failing: an unknown number or texture name gives the map's first
 * entry, and an unknown move type gives the default one.
 */
#include "terrain/LandTypeTable.h"

#include "xml/XmlNode.h"
#include "xml/XmlNodeList.h"

namespace vorn2 {

namespace {

// A factor read from an attribute: 1 when missing or not above 0.
float PositiveOrOne(const XmlNode& element, const char* name)
{
    const float value = element.GetAttrFloat(name);
    return value > 0.0f ? value : 1.0f;
}

} // namespace

MoveType::MoveType()
{
    // Every factor is 1 and unradar is 0; until a "default" element is read, FindMoveType hands
    // out a move type in this state.
    entries.fill(MoveEntry{});
}

bool MoveType::Parse(const LandTypeTable& table, const XmlNode& element)
{
    name = element.GetAttr("name");
    if (name.empty())
        return false;
    speed = PositiveOrOne(element, "speed");
    // Every land type number starts at the "default" factor, with damage 1 and no unradar, and
    // "Mov" children then overwrite the numbers whose name matches; default="0.5" leaves 0.5 on
    // every number no child names.
    entries.fill(MoveEntry{PositiveOrOne(element, "default"), 1.0f, 0});

    XmlNodeList children;
    if (SUCCEEDED(children.Select(element, "Mov"))) {
        for (int i = 0; i < children.Count(); ++i) {
            const XmlNode child = children.Item(i);
            // mov is kept as read, so 0 or a negative value stays; only dmg falls back to 1.
            const MoveEntry entry{child.GetAttrFloat("mov"), PositiveOrOne(child, "dmg"),
                                  child.GetAttrInt("unradar") != 0 ? 1 : 0};
            // A child whose name matches no loaded land type sets nothing.
            table.SetEntryByTypeName(*this, child.GetAttr("name"), entry);
        }
    }
    return true;
}

HRESULT LandTypeTable::Load()
{
    HRESULT result = LoadLandTypes("Data/LandType.xml");
    if (FAILED(result))
        return result;
    return LoadMoveTypes("Data/MovType.xml");
}

HRESULT LandTypeTable::LoadLandTypes(std::string_view path)
{
    landTypes.clear();
    XmlNode root;
    HRESULT result = root.Load(path);
    if (FAILED(result))
        return result;

    XmlNodeList types;
    result = types.Select(root, "Type");
    if (FAILED(result))
        return result;
    for (int i = 0; i < types.Count(); ++i) {
        const XmlNode node = types.Item(i);
        const int number = node.GetAttrInt("num");
        // Only 1 to 255 are kept: below EntryCount, without 0.
        if (number <= 0 || number >= MoveType::EntryCount)
            continue;
        landTypes[number] = {node.GetAttr("type"), number};
    }

    XmlNodeList textures;
    result = textures.Select(root, "Tex");
    if (FAILED(result))
        return result;
    for (int i = 0; i < textures.Count(); ++i) {
        const XmlNode node = textures.Item(i);
        std::string name = node.GetAttr("name");
        // Unnamed textures are skipped; a repeated name keeps its last path.
        if (!name.empty())
            texturePaths[name] = node.GetAttr("path");
    }
    return S_OK;
}

HRESULT LandTypeTable::LoadMoveTypes(std::string_view path)
{
    moveTypes.clear();
    XmlNode root;
    HRESULT result = root.Load(path);
    if (FAILED(result))
        return result;
    XmlNodeList elements;
    result = elements.Select(root, "MoveType");
    if (FAILED(result))
        return result;
    for (int i = 0; i < elements.Count(); ++i) {
        MoveType moveType;
        if (!moveType.Parse(*this, elements.Item(i)))
            continue;
        // A "default" move type becomes the fallback and stays findable by name.
        if (moveType.name == "default")
            defaultMoveType = moveType;
        moveTypes[moveType.name] = moveType;
    }
    return S_OK;
}

std::string LandTypeTable::GetTypeName(int number) const
{
    auto found = landTypes.find(number);
    if (found != landTypes.end())
        return found->second.name;
    return landTypes.empty() ? std::string() : landTypes.begin()->second.name;
}

std::string LandTypeTable::GetTexturePath(const std::string& name) const
{
    auto found = texturePaths.find(name);
    if (found != texturePaths.end())
        return found->second;
    return texturePaths.empty() ? std::string() : texturePaths.begin()->second;
}

const MoveType& LandTypeTable::FindMoveType(const std::string& name) const
{
    if (name.empty())
        return defaultMoveType;
    auto found = moveTypes.find(name);
    return found != moveTypes.end() ? found->second : defaultMoveType;
}

int LandTypeTable::SetEntryByTypeName(MoveType& moveType, const std::string& typeName, const MoveEntry& entry) const
{
    int count = 0;
    for (const auto& [number, record] : landTypes) {
        if (record.name == typeName) {
            moveType.Entry(number) = entry;
            ++count;
        }
    }
    return count;
}

} // namespace vorn2
