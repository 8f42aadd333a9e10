/*
 * Handles the shop, hiring and equipment side of the roster. It keeps the shop's item ids, the
 * hireable persons and the fallback job names, plus the default-weapon and stat-item id lists read
 * from configuration. Shop and stock lists become ItemRow lists, ordered by price with
 * filtered-out rows last. Hiring picks a random person and job and builds the member. Returning
 * equipment turns equipped items and spent points back into inventory items, while growth and stat
 * items go through MemberGrowth.
 */
#include "roster/ItemManager.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "base/StringHelpers.h"
#include "data/DataText.h"
#include "data/ItemTable.h"
#include "data/PasonTable.h"
#include "platform/Random.h"
#include "roster/MemberGrowth.h"
#include "state/GameData.h"
#include "xml/XmlNode.h"

namespace vorn2 {

namespace {

// Saturates 64-bit sums to the int32 range, so price and count arithmetic stays within int32_t.
int32_t ClampToInt32(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// NaN becomes 0 and values past the int32 range saturate; 3.7 gives 3 and -3.7 gives -3.
int32_t TruncateToInt32(float value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<int32_t>(std::clamp<double>(std::trunc(value), INT32_MIN, INT32_MAX));
}

} // namespace

bool ItemRow::Init(int32_t itemId, const std::vector<std::string>& filter, const ItemTable& items)
{
    const ItemRecord& item = items.Get(itemId);
    id = itemId;
    name = item.str;
    mtype = item.mtype;
    kind = item.ref.kind;
    price = item.price;
    // An empty filter allows every item; otherwise the item's type must be in the filter, and an
    // item with no type is allowed as well.
    allowed = filter.empty() || ItemManager::TypeInList(item.type, filter);
    return true;
}

void ItemRowList::InsertSorted(ItemRow row)
{
    // Inserts before the first row of the same allowed state whose price is not higher, or before
    // the first disallowed row when the new one is allowed. Allowed rows therefore come first,
    // each group in descending price, and a new row goes ahead of equal prices; for example,
    // allowed 300, 100 plus 200 becomes 300, 200, 100.
    auto at = std::find_if(rows_.begin(), rows_.end(), [&](const ItemRow& r) {
        return (r.allowed == row.allowed && r.price <= row.price) || (!r.allowed && row.allowed);
    });
    rows_.insert(at, std::move(row));
}

std::vector<int32_t> ItemRowList::Ids() const
{
    std::vector<int32_t> ids;
    for (const ItemRow& row : rows_)
        ids.push_back(row.id);
    return ids;
}

bool ItemManager::LoadConfig(const XmlNode& node)
{
    ReadIdList(node, "wepon", weponList_);
    ReadIdList(node, "pow", powList_);
    return true;
}

void ItemManager::ReadIdList(const XmlNode& node, const char* attribute, std::vector<int32_t>& list)
{
    list.clear();
    for (const std::string& token : SplitList(node.GetAttr(attribute)))
        list.push_back(LeadingInteger(token));
}

int ItemManager::SetShopItems(std::string_view text)
{
    StringList tokens;
    tokens.Split(std::string(text).c_str());
    for (size_t i = 0; i < tokens.Count(); ++i) {
        const std::string& token = tokens.At(i);
        const int32_t id = LeadingInteger(token);
        // An empty token clears the ids gathered so far and later ids start a new list; ids read
        // as 0 are skipped. The shop's size afterwards is returned.
        if (token.empty())
            shopItems_.clear();
        else if (id != 0)
            shopItems_.push_back(id);
    }
    return static_cast<int>(shopItems_.size());
}

bool ItemManager::SetEmployList(std::string_view text, const PasonTable& pasons)
{
    // The splitter makes one empty token of an empty text, which would read
    // as "empty the list".
    if (text.empty())
        return true;
    StringList tokens;
    tokens.Split(std::string(text).c_str());
    for (size_t i = 0; i < tokens.Count(); ++i) {
        const std::string& token = tokens.At(i);
        // An empty token empties both the persons and the job names, and later tokens refill them.
        if (token.empty()) {
            employPersons_.clear();
            hireJobs_.clear();
            continue;
        }
        const int id = pasons.PasonId(token);
        // A token naming a known person adds that person to the set, and a duplicate is ignored.
        // Any other token is a job name appended with '/', so "knight" then "mage" give
        // "knight/mage".
        if (id > 0) {
            employPersons_.insert(id);
        } else {
            if (!hireJobs_.empty())
                hireJobs_ += '/';
            hireJobs_ += token;
        }
    }
    return true;
}

bool ItemManager::ShopHasCategory(int kind, const ItemTable& items) const
{
    // Narrowed so it compares with the item reference's kind.
    const auto wanted = static_cast<int16_t>(kind);
    return std::any_of(shopItems_.begin(), shopItems_.end(),
        [&](int32_t id) { return items.Get(id).ref.kind == wanted; });
}

ItemRowList ItemManager::BuildShopRows(int kind, std::string_view filter, const ItemTable& items) const
{
    const std::vector<std::string> tokens = SplitList(filter);
    ItemRowList rows;
    for (int32_t id : shopItems_) {
        ItemRow row;
        row.Init(id, tokens, items);
        // Rows of other kinds are dropped; the filter only marks rows as disallowed and never
        // drops them.
        if (row.kind == kind)
            rows.InsertSorted(std::move(row));
    }
    return rows;
}

ItemRowList ItemManager::BuildStockRows(int kind, std::string_view filter, const GameState& game) const
{
    const std::vector<std::string> tokens = SplitList(filter);
    ItemRowList rows;
    for (const auto& [id, entry] : game.Inventory()) {
        ItemRow row;
        row.Init(id, tokens, game.Services().Items());
        if (row.kind == kind)
            rows.InsertSorted(std::move(row));
    }
    return rows;
}

bool ItemManager::BuildEmployList(MemberRecord& member, int level, const GameData& game) const
{
    // A level of 0 or below takes the settings' monlev.
    if (level <= 0)
        level = game.Settings().monlev;
    const PasonTable& pasons = game.Services().Pasons();
    std::vector<int> candidates;
    for (int id : pasons.Employable()) {
        if (!game.HasMemberId(id))
            candidates.push_back(id);
    }
    // Listed persons are added only when they are not employable by default, so no person is a
    // candidate twice.
    for (int id : employPersons_) {
        if (!pasons.Employable().count(id) && !game.HasMemberId(id))
            candidates.push_back(id);
    }
    if (candidates.empty())
        return false;
    const int chosen = candidates.size() == 1 ? candidates.front()
                                              : candidates[static_cast<size_t>(Random()) % candidates.size()];
    if (chosen <= 0)
        return false;
    return MakeHireMember(member, chosen, level, game.Services());
}

bool ItemManager::MakeHireMember(MemberRecord& member, int pasonId, int level, StateServices& services) const
{
    const PasonRecord& pason = services.Pasons().Get(pasonId);
    std::vector<std::string> jobs = SplitList(pason.job);
    // A person without jobs of their own uses the shop's hire jobs. With several jobs one is
    // picked at random; with none, job stays empty and InitById is not called.
    if (jobs.empty())
        jobs = SplitList(hireJobs_);
    std::string job;
    if (jobs.size() == 1)
        job = jobs.front();
    else if (jobs.size() > 1)
        job = jobs[static_cast<size_t>(Random()) % jobs.size()];
    member = MemberRecord();
    const bool made = !job.empty() && member.InitById(pasonId, job.c_str(), level, services);
    // Starting equipment and the default weapon are applied whether or not InitById succeeded; the
    // return value reports only whether the member was made.
    for (int16_t id : pason.empeq)
        member.SetEquip(services.Items().Get(id).ref);
    EquipDefaultWeapon(member, services);
    return made;
}

bool ItemManager::EquipDefaultWeapon(MemberRecord& member, const StateServices& services) const
{
    // A member who has a weapon keeps it; otherwise the first entry of weponList_ that is a weapon
    // of an equippable type is taken.
    if (member.wep.id != 0)
        return true;
    const std::vector<std::string> tokens = SplitEquipTypes(member, services);
    for (int32_t id : weponList_) {
        const ItemRecord& item = services.Items().Get(id);
        if (item.ref.kind == Wepon && TypeInList(item.type, tokens)) {
            member.wep = item.ref;
            return true;
        }
    }
    return false;
}

void ItemManager::CreateMember(MemberRecord& member, int pasonId, std::string_view jobName, int level,
    StateServices& services) const
{
    MemberGrowth(member, services).Create(pasonId, jobName, level);
}

void ItemManager::ApplyStatusGrowth(MemberRecord& member, std::string_view jobName, int addedLevels,
    StateServices& services) const
{
    MemberGrowth growth(member, services);
    // An empty job name keeps the current class, and levels are added only when positive.
    if (!jobName.empty())
        growth.ChangeClass(jobName);
    if (addedLevels > 0)
        growth.LevelUp(addedLevels);
}

bool ItemManager::CanEquip(const MemberRecord& member, int itemId, const StateServices& services) const
{
    return IsEquipType(itemId, member.GetEquipTypes(services), services.Items());
}

bool ItemManager::UsePowItem(MemberRecord& member, ItemRef ref, StateServices& services) const
{
    return MemberGrowth(member, services).UsePowItem(ref);
}

int ItemManager::ReturnEquipment(MemberRecord& member, GameState& game) const
{
    // Equipped items and the stat items worth the spent points go back to the inventory; after
    // that the slots, the level points and the bonuses are reset, and 1 is always returned.
    for (const auto& [id, count] : ReturnedItems(member, game.Services()))
        game.AddItem(id, count);
    for (ItemRef* slot : {&member.wep, &member.body, &member.acs})
        *slot = ItemRef();
    member.levPoints = 0;
    for (float& bonus : member.bonus)
        bonus = 0.0f;
    return 1;
}

std::map<int32_t, int32_t> ItemManager::ReturnedItems(const MemberRecord& member, const StateServices& services) const
{
    std::map<int32_t, int32_t> returned;
    for (const ItemRef& slot : {member.wep, member.body, member.acs})
        if (slot.id > 0)
            ++returned[slot.id];
    // Level points map to "lev" items, and each stat bonus, truncated, maps to that stat's items.
    AddPowItems("lev", member.levPoints, services.Items(), returned);
    for (int i = 0; i < StatCount; ++i)
        AddPowItems(StatNames[i], TruncateToInt32(member.bonus[i]), services.Items(), returned);
    return returned;
}

bool ItemManager::AddPowItems(std::string_view stat, int32_t amount, const ItemTable& items,
    std::map<int32_t, int32_t>& returned) const
{
    if (amount <= 0)
        return false;
    // Only the first pow-list item whose ex text starts with "pow/" and the stat is used. Its
    // third token gives the points one item is worth, at least 1, and amount divided by that, at
    // least 1, is returned: a worth of 5 with 12 points gives 2 items, and 3 points still give 1.
    const std::string tag = "pow/" + std::string(stat);
    for (int32_t id : powList_) {
        const ItemRecord& item = items.Get(id);
        if (item.ex.empty() || !item.ex.starts_with(tag))
            continue;
        StringList tokens;
        tokens.Split(item.ex.c_str());
        const int32_t n = std::max(LeadingInteger(tokens.At(2)), 1);
        returned[id] = ClampToInt32(int64_t{returned[id]} + std::max(amount / n, 1));
        return true;
    }
    return false;
}

int ItemManager::ChooseEquipment(MemberRecord& member, int32_t& budget, const StateServices& services) const
{
    const ItemTable& items = services.Items();
    const ItemRecord& weapon0 = items.Get(member.wep.id);
    const ItemRecord& body0 = items.Get(member.body.id);
    const std::vector<std::string> tokens = SplitEquipTypes(member, services);
    const ItemRecord* weapon = &weapon0;
    const ItemRecord* body = &body0;
    for (int32_t id : shopItems_) {
        const ItemRecord& item = items.Get(id);
        // Each candidate is compared with the best found so far, so the priciest qualifying shop
        // item wins. A weapon must match type and mtype, a body must be body armour the member may
        // wear, both must cost more, and the current pick must not be rare.
        if (IsBetterWeapon(*weapon, item))
            weapon = &item;
        if (IsBetterBody(*body, item, tokens))
            body = &item;
    }
    int result = 0;
    if (body != &body0) {
        // Costs the new price minus half the old one, so 1000 against an old 300 costs 850. Body
        // armour is bought before the weapon, which gives it first claim on the budget.
        const int32_t cost = ClampToInt32(int64_t{body->price} - body0.price / 2);
        if (budget >= cost) {
            budget -= cost;
            member.body = body->ref;
            result = 1;
        }
    }
    if (weapon != &weapon0) {
        const int32_t cost = ClampToInt32(int64_t{weapon->price} - weapon0.price / 2);
        if (budget >= cost) {
            budget -= cost;
            member.wep = weapon->ref;
            ++result;
        }
    }
    // Counts the purchases made, from 0 to 2.
    return result;
}

bool ItemManager::IsEquipType(int itemId, std::string_view types, const ItemTable& items)
{
    return TypeInText(items.Get(itemId).type, types);
}

bool ItemManager::TypeInText(std::string_view type, std::string_view text)
{
    return TypeInList(type, SplitList(text));
}

bool ItemManager::TypeInList(std::string_view type, const std::vector<std::string>& tokens)
{
    // An item with an empty type matches any list, including an empty one.
    return type.empty() || std::find(tokens.begin(), tokens.end(), type) != tokens.end();
}

std::vector<std::string> ItemManager::SplitEquipTypes(const MemberRecord& member, const StateServices& services)
{
    return SplitList(member.GetEquipTypes(services));
}

bool ItemManager::IsBetterWeapon(const ItemRecord& current, const ItemRecord& candidate)
{
    return candidate.price > current.price && !current.rare && candidate.type == current.type
        && candidate.mtype == current.mtype;
}

bool ItemManager::IsBetterBody(const ItemRecord& current, const ItemRecord& candidate,
    const std::vector<std::string>& tokens)
{
    return candidate.price > current.price && !current.rare && candidate.ref.kind == Body
        && TypeInList(candidate.type, tokens);
}

} // namespace vorn2
