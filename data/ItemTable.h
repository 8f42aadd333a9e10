#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "base/RefCounted.h"
#include "base/Result.h"
#include "data/SlotRecords.h"
#include "graphics/Plane.h"
#include "graphics/SpriteQuad.h"

namespace vorn2 {

class GfxTexture;
class PictureSource;
class XmlNode;

// Item categories: the element names of "Data/TypeName.xml". All means no
// category on an item and every category in a filter.
enum ItemCategory : int16_t { All = 0, Wepon = 1, Body = 2, Acs = 3, Pow = 4, Event = 5 };
constexpr int ItemCategoryCount = 6;
constexpr int ItemSkillSlots = 4;
constexpr int StatCount = 7;
// The attribute of each stat, in the order of the stat arrays.
constexpr const char* StatNames[StatCount] = {"hp", "mp", "atc", "def", "mag", "spd", "mov"};
// The longest skill name the tables keep.
constexpr size_t SkillNameLength = 15;

// The index of a category name (exact, case-sensitive), -1 for any other text.
int16_t CategoryIndex(std::string_view text);

struct TypeNameEntry {
    std::string str;
    std::string name;
    int16_t category = 0;
};

struct ItemRecord {
    std::string str;
    std::string help;
    std::string type;
    std::string mtype;
    std::string ex;
    float stats[StatCount] = {};
    Plane icon;
    std::shared_ptr<GfxTexture> texture;
    float pow = 0.0f;
    float len = 0.0f;
    int32_t count = 0;
    ItemRef ref;
    bool rare = false;
    int32_t price = 0;
    SkillSlot skills[ItemSkillSlots];
};

// One corner of an icon quad: position and texture coordinates.
// Reads the float attributes hp, mp, atc, def, mag, spd, mov (missing: 0).
void ReadStats(const XmlNode& node, float (&stats)[StatCount]);

// The read-only table of items and item type names.
class ItemTable {
public:
    ItemTable();
    ~ItemTable();
    ItemTable(const ItemTable&) = delete;
    ItemTable& operator=(const ItemTable&) = delete;

    HRESULT Load(PictureSource& pictures);
    HRESULT LoadTypeNames(std::string_view path);
    HRESULT ReadTypeName(int16_t category, const XmlNode& node);
    HRESULT LoadItems(PictureSource& pictures, std::string_view path);
    HRESULT LoadItemFile(std::string_view path);
    HRESULT ReadItem(const XmlNode& node);

    // The price of an item without one, computed wide and clamped to the
    // 32-bit range, so that no stats can make it negative.
    static int32_t AutoPrice(const ItemRecord& record);

    // The item of that id; the default record for an id the table lacks.
    const ItemRecord& Get(int id) const;
    // The cached icon of the item, built on first request; the table keeps it.
    SpriteQuad* GetIcon(int id);

    const TypeNameEntry& FindTypeName(const std::string& name) const;
    int16_t CategoryOf(const std::string& type) const;

    const std::map<int, ItemRecord>& Items() const { return items_; }

private:
    std::map<std::string, TypeNameEntry> typeNames_;
    std::map<int, ItemRecord> items_;
    std::map<int, RefPtr<SpriteQuad>> icons_;
    ItemRecord default_;
    std::map<std::string, TexPlane> iconPlanes_;
};

} // namespace vorn2
