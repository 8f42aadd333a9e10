/*
 * Loads item type names and items from XML into maps keyed by type name and by id. Load reads the
 * type names first, because ReadItem takes each item's category from its type. LoadItems loads the
 * icon planes, then the items of each listed ItemFile, then the file's own Item nodes; a later
 * item with the same id replaces an earlier one. The record with id 0 is the default: later items
 * without help take its help, and Get answers it for unknown ids. Icons are built on request and
 * cached per id.
 */
#include "data/ItemTable.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "base/FixedName.h"
#include "data/PictureSource.h"
#include "platform/gfx/GfxDevice.h"
#include "xml/XmlNode.h"
#include "xml/XmlNodeList.h"

namespace vorn2 {

namespace {

// The order matches the values of ItemCategory.
constexpr const char* CategoryNames[ItemCategoryCount] = {"All", "Wepon", "Body", "Acs", "Pow", "Event"};

// x + 0.5 truncated, kept inside a range where the later integer steps
// cannot overflow; a value that is not a number counts as 0.
int64_t RoundWide(double x)
{
    if (std::isnan(x))
        return 0;
    constexpr double limit = 1e18;
    // The half is added before truncating, so 2.5 gives 3 but -2.5 gives -2; 1e19 is clamped to
    // 1e18.
    return static_cast<int64_t>(std::trunc(std::clamp(x + 0.5, -limit, limit)));
}

void ReadSkills(const XmlNode& item, SkillSlot (&skills)[ItemSkillSlots])
{
    XmlNodeList list;
    if (FAILED(list.Select(item, "Skill")))
        return;
    // At most ItemSkillSlots skills are read; any further Skill nodes are ignored.
    for (int i = 0; i < list.Count() && i < ItemSkillSlots; ++i) {
        const XmlNode skill = list.Item(i);
        SetFixedName(skills[i].name, skill.GetAttr("name"), SkillNameLength);
        // Only the low 8 bits of the level are kept.
        skills[i].level = static_cast<uint8_t>(skill.GetAttrInt("level"));
    }
}

} // namespace

int16_t CategoryIndex(std::string_view text)
{
    for (int16_t i = 0; i < ItemCategoryCount; ++i) {
        if (text == CategoryNames[i])
            return i;
    }
    return -1;
}

void ReadStats(const XmlNode& node, float (&stats)[StatCount])
{
    for (int i = 0; i < StatCount; ++i)
        stats[i] = node.GetAttrFloat(StatNames[i]);
}

ItemTable::ItemTable() = default;
ItemTable::~ItemTable() = default;

HRESULT ItemTable::Load(PictureSource& pictures)
{
    HRESULT result = LoadTypeNames("Data/TypeName.xml");
    if (FAILED(result))
        return result;
    return LoadItems(pictures, "Data/Item.xml");
}

HRESULT ItemTable::LoadTypeNames(std::string_view path)
{
    typeNames_.clear();
    XmlNode root;
    HRESULT result = root.Load(path);
    if (FAILED(result))
        return result;
    // A missing category element or child list is skipped, and the load still answers S_OK.
    for (int16_t category = 0; category < ItemCategoryCount; ++category) {
        XmlNode group;
        if (FAILED(root.SelectNode(CategoryNames[category], group)))
            continue;
        XmlNodeList children;
        if (FAILED(children.ChildNodes(group)))
            continue;
        for (int i = 0; i < children.Count(); ++i)
            ReadTypeName(category, children.Item(i));
    }
    return S_OK;
}

HRESULT ItemTable::ReadTypeName(int16_t category, const XmlNode& node)
{
    std::string name = node.GetAttr("name");
    std::string str = node.GetAttr("str");
    if (name.empty() || str.empty())
        return E_FAIL;
    // A repeated name overwrites the earlier entry, including its category.
    TypeNameEntry& entry = typeNames_[name];
    entry.str = std::move(str);
    entry.name = std::move(name);
    entry.category = category;
    return S_OK;
}

HRESULT ItemTable::LoadItems(PictureSource& pictures, std::string_view path)
{
    items_.clear();
    XmlNode root;
    HRESULT result = root.Load(path);
    if (FAILED(result))
        return result;
    // The planes are cleared only after the root has loaded, whereas items_ is cleared even when
    // loading fails.
    iconPlanes_.clear();
    result = pictures.LoadPlanes(root, iconPlanes_);
    if (FAILED(result))
        return result;
    XmlNodeList files;
    if (SUCCEEDED(files.Select(root, "ItemFile"))) {
        for (int i = 0; i < files.Count(); ++i)
            LoadItemFile(files.Item(i).GetAttr("path"));
    }
    XmlNodeList items;
    if (SUCCEEDED(items.Select(root, "Item"))) {
        for (int i = 0; i < items.Count(); ++i)
            ReadItem(items.Item(i));
    }
    return S_OK;
}

HRESULT ItemTable::LoadItemFile(std::string_view path)
{
    XmlNode root;
    HRESULT result = root.Load(path);
    if (FAILED(result))
        return result;
    XmlNodeList items;
    if (SUCCEEDED(items.Select(root, "Item"))) {
        for (int i = 0; i < items.Count(); ++i)
            ReadItem(items.Item(i));
    }
    return S_OK;
}

HRESULT ItemTable::ReadItem(const XmlNode& node)
{
    ItemRecord record;
    const int16_t id = static_cast<int16_t>(node.GetAttrInt("id"));
    record.type = node.GetAttr("type");
    // A type missing from the type names gets category 0 (All) from the empty entry.
    record.ref = {CategoryOf(record.type), id};
    record.str = node.GetAttr("str");
    record.help = node.GetAttr("help");

    std::string tex;
    XmlNode data;
    if (SUCCEEDED(node.SelectNode("Data", data))) {
        ReadStats(data, record.stats);
        record.price = data.GetAttrInt("price");
        record.rare = data.GetAttrInt("rare") != 0;
        record.len = data.GetAttrFloat("len");
        record.pow = data.GetAttrFloat("pow");
        // The negated test also catches NaN, so a zero, negative or non-number pow becomes 1.
        if (!(record.pow > 0.0f))
            record.pow = 1.0f;
        const float count = std::trunc(data.GetAttrFloat("count"));
        // 2147483520 is the largest float below 2^31, so the cast fits; 3.9 gives 3, and 0.5 gives
        // 1.
        record.count = count < 1.0f ? 1 : static_cast<int32_t>(std::min(count, 2147483520.0f));
        record.mtype = data.GetAttr("mtype");
        record.ex = data.GetAttr("ex");
        tex = data.GetAttr("tex");
    }
    if (tex.empty())
        tex = record.type;
    TexPlane plane;
    auto found = iconPlanes_.find(tex);
    // Without a matching plane the icon keeps a default TexPlane.
    if (found != iconPlanes_.end())
        plane = found->second;
    record.icon = plane;
    record.texture = plane.texture;

    // default_ is copied before skills and the auto price are filled in, so the default keeps its
    // read price and no skills, while items_[0] gets its skills. Items read before id 0 inherit
    // the default's help as it was then.
    if (id == 0)
        default_ = record;
    else if (record.help.empty())
        record.help = default_.help;
    ReadSkills(node, record.skills);
    // Only positive ids without a price get one; id 0 and negative ids keep their own.
    if (id > 0 && record.price < 1)
        record.price = AutoPrice(record);
    items_[id] = std::move(record);
    return S_OK;
}

int32_t ItemTable::AutoPrice(const ItemRecord& record)
{
    float stats[StatCount];
    std::copy(std::begin(record.stats), std::end(record.stats), stats);
    // Items with an mtype count mag (index 4) double.
    if (!record.mtype.empty())
        stats[4] *= 2.0f;
    auto square = [&](int stat) { return static_cast<double>(stats[stat] * stats[stat]); };

    // Starts from atc squared minus the price, which is below 1 here, so it adds nothing or a
    // little.
    int64_t v = RoundWide(square(2) - static_cast<double>(record.price));
    // Adds def, mag, spd, hp and mp squared, rounding after each step; mov (index 6) is not used.
    for (int stat : {3, 4, 5, 0, 1})
        v = RoundWide(static_cast<double>(v) + square(stat));
    // Skills count up to the first free slot. The level is read as signed, so 200 counts as -56,
    // squared to 3136, giving 6,272,000.
    for (const SkillSlot& skill : record.skills) {
        if (skill.IsFree())
            break;
        const int64_t level = static_cast<int8_t>(skill.level);
        v += 2000 * level * level;
    }
    // Divides by 10, rounding halves up, until under 1000, keeping three significant digits; n
    // counts the divisions and is at least 1. For 12345: 1235 (n=1), then 124 (n=2), scaled back
    // to 12400, which already divides by 20.
    int n = 0;
    do {
        v = (v + 5) / 10;
        ++n;
    } while (v >= 1000);
    const double scaled = static_cast<double>(v) * std::pow(10.0, n);
    v = static_cast<int64_t>(std::min(scaled, static_cast<double>(INT32_MAX)));
    v = (v / 20) * 20;
    // A small or negative sum ends at or below zero here (7 gives 1, then 10, then 0) and becomes
    // 20.
    return v <= 0 ? 20 : static_cast<int32_t>(v);
}

const ItemRecord& ItemTable::Get(int id) const
{
    auto found = items_.find(id);
    return found == items_.end() ? default_ : found->second;
}

SpriteQuad* ItemTable::GetIcon(int id)
{
    // operator[] inserts an empty entry on the first request; an unknown id gets an icon built
    // from the default record.
    RefPtr<SpriteQuad>& entry = icons_[id];
    if (!entry) {
        const ItemRecord& record = Get(id);
        entry = new SpriteQuad;
        entry->Build(record.icon, record.texture);
    }
    return entry.Get();
}

const TypeNameEntry& ItemTable::FindTypeName(const std::string& name) const
{
    // An unknown name answers a shared empty entry with category 0.
    static const TypeNameEntry empty;
    auto found = typeNames_.find(name);
    return found == typeNames_.end() ? empty : found->second;
}

int16_t ItemTable::CategoryOf(const std::string& type) const
{
    return FindTypeName(type).category;
}

} // namespace vorn2
