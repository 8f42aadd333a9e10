// Reading the army formations and turning their entries about a centre.

#include "battle/ArmyFormation.h"

#include "xml/XmlNode.h"
#include "xml/XmlNodeList.h"

#include <cmath>
#include <numbers>

namespace vorn2 {

namespace {

// Calls visit with every child element of node that has the name, in document order.
template <typename Visit>
void ForEachChild(const XmlNode& node, const char* name, Visit visit)
{
    XmlNodeList children;
    if (FAILED(children.Select(node, name)))
        return;
    for (int i = 0; i < children.Count(); ++i)
        visit(children.Item(i));
}

} // namespace

HRESULT ArmyFormation::Load()
{
    return LoadFile(DefinitionFile);
}

HRESULT ArmyFormation::LoadFile(std::string_view path)
{
    // Clearing comes before the load, so a file that fails leaves both maps empty rather than
    // holding the previous contents.
    Clear();
    XmlNode root;
    const HRESULT result = root.Load(path);
    if (FAILED(result))
        return result;
    Read(root);
    return S_OK;
}

void ArmyFormation::Read(const XmlNode& root)
{
    ForEachChild(root, "Formation", [this](const XmlNode& node) {
        Formation formation{node.GetAttr("name"), {}};
        if (formation.name.empty())
            return;
        // The "Paty" children of a Formation are its entries, kept in document order.
        ForEachChild(node, "Paty", [&](const XmlNode& paty) {
            formation.entries.push_back(
                {paty.GetAttrInt("id"), paty.GetAttrFloat("x"), paty.GetAttrFloat("y"), paty.GetAttrFloat("dir")});
        });
        if (!formation.entries.empty())
            formations[formation.name] = std::move(formation);
    });
    // Top-level "Paty" elements, siblings of the formations, are the member layouts; unlike a
    // formation, a layout with no Member children is still stored.
    ForEachChild(root, "Paty", [this](const XmlNode& node) {
        FormationLayout layout{node.GetAttr("name"), {}};
        if (layout.name.empty())
            return;
        ForEachChild(node, "Member", [&](const XmlNode& member) {
            layout.offsets.push_back({member.GetAttrFloat("x"), member.GetAttrFloat("y")});
        });
        layouts[layout.name] = std::move(layout);
    });
}

void ArmyFormation::Clear()
{
    formations.clear();
    layouts.clear();
}

const std::vector<LayoutOffset>* ArmyFormation::FindLayout(const std::string& name) const
{
    const auto found = layouts.find(name);
    return found == layouts.end() ? nullptr : &found->second.offsets;
}

const Formation* ArmyFormation::FindFormation(const std::string& name) const
{
    if (formations.empty())
        return nullptr;
    const auto found = formations.find(name);
    // An unknown name falls back to the map's first entry, so any caller gets some formation as
    // long as one was read.
    return found == formations.end() ? &formations.begin()->second : &found->second;
}

FormationPlace ArmyFormation::PlaceEntry(const FormationEntry& entry, const FormationPlace& centre)
{
    float ex = entry.x;
    float ey = entry.y;
    // A zero facing leaves the offset as written and skips the trigonometry.
    if (centre.dir != 0.0f) {
        // Half-turns times pi give radians: dir 0.5 gives pi/2, c 0 and s 1, so an entry at (10,
        // 0) turns to (0, 10).
        const float angle = centre.dir * std::numbers::pi_v<float>;
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        ex = entry.x * c - entry.y * s;
        ey = entry.x * s + entry.y * c;
    }
    // Facings add without wrapping: a centre of 1.5 and an entry of 1.0 give 2.5.
    return {centre.x + ex, centre.y + ey, centre.dir + entry.dir};
}

} // namespace vorn2
