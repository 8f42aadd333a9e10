/*
 * Implements the core state shared by each game: the saved block, inventory, roster and parties,
 * plus two flag sets. A flag whose name was declared with a number from a flag file is a bit in
 * the saved block. Any other name gets a number from transientNames_ and a bit in transientFlags_,
 * outside saved_, which ClearTransientFlags and Reset wipe. Members are looked up by the id
 * PasonId returns, with -1 for an unknown name.
 */
#include "state/GameState.h"

#include <algorithm>
#include <cstring>

#include "base/StringHelpers.h"
#include "xml/XmlNode.h"
#include "xml/XmlNodeList.h"

namespace vorn2 {

namespace {

StateServices& NoServices()
{
    // One shared default, so services_ is never null for a GameState built without services.
    static StateServices none;
    return none;
}

} // namespace

GameState::GameState(StateServices* services) : services_(services ? services : &NoServices())
{
    Reset();
}

int GameState::Start()
{
    Reset();
    // The flag file's HRESULT is dropped; Start returns 0 either way.
    LoadGlobalFlags();
    return 0;
}

HRESULT GameState::LoadGlobalFlags()
{
    return LoadFlagFile("System/GlobalFlg.xml");
}

HRESULT GameState::LoadFlagFile(std::string_view path)
{
    XmlNode root;
    HRESULT result = root.Load(path);
    if (FAILED(result))
        return result;
    XmlNodeList flags;
    if (FAILED(flags.Select(root, "Flg")))
        return S_OK;
    for (int i = 0; i < flags.Count(); ++i) {
        const XmlNode flag = flags.Item(i);
        const int no = flag.GetAttrInt("no");
        // Flags numbered 0 are skipped. If a name is declared twice, the first number stays,
        // because emplace does not overwrite.
        if (no != 0)
            DeclareFlag(flag.GetAttr("name"), no);
    }
    return S_OK;
}

int32_t GameState::Reset()
{
    // Reset leaves declaredFlags_, transientNames_, the hidden members and the stage as they were.
    saved_.block = StateBlock();
    std::memset(transientFlags_, 0, sizeof transientFlags_);
    saved_.exParty.Clear();
    saved_.inventory.clear();
    saved_.parties.clear();
    saved_.roster.clear();
    saved_.variables.clear();
    return MarkChanged();
}

void GameState::DeclareFlag(std::string_view name, int no)
{
    if (no == 0 || name.empty())
        return;
    declaredFlags_.emplace(std::string(name), no);
}

bool GameState::SetBit(uint8_t* bits, int number, bool on)
{
    // Bit n lands in byte n/8 at bit n%8; for example, 13 sets bit 5 of byte 1. Numbers up to 2047
    // pass this test.
    if (number < 0 || number / 8 > 255)
        return false;
    const uint8_t mask = static_cast<uint8_t>(1u << (number % 8));
    if (on)
        bits[number / 8] |= mask;
    else
        bits[number / 8] &= static_cast<uint8_t>(~mask);
    return true;
}

bool GameState::TestBit(const uint8_t* bits, int number)
{
    // Out-of-range numbers read as off.
    if (number < 0 || number > MaxFlagNumber)
        return false;
    return (bits[number / 8] & (1u << (number % 8))) != 0;
}

bool GameState::SetFlag(std::string_view name, bool on)
{
    auto declared = declaredFlags_.find(name);
    // A declared number of 1 or more uses the saved bits. Any other name falls to the transient
    // set, where FindOrAdd gives the name its own number.
    if (declared != declaredFlags_.end() && declared->second >= 1)
        return SetBit(saved_.block.flags, declared->second, on);
    return SetBit(transientFlags_, transientNames_.FindOrAdd(std::string(name)), on);
}

bool GameState::TestFlag(std::string_view name) const
{
    auto declared = declaredFlags_.find(name);
    if (declared != declaredFlags_.end() && declared->second >= 1)
        return TestBit(saved_.block.flags, declared->second);
    // Find is used rather than FindOrAdd, so testing a name adds nothing.
    return TestBit(transientFlags_, transientNames_.Find(std::string(name)));
}

bool GameState::TestFlags(std::string_view list, bool wanted) const
{
    StringList names;
    names.Split(std::string(list).c_str());
    for (size_t i = 0; i < names.Count(); ++i) {
        // Every name must match wanted, so an empty list gives true.
        if (TestFlag(names.At(i)) != wanted)
            return false;
    }
    return true;
}

void GameState::ClearTransientFlags()
{
    std::memset(transientFlags_, 0, sizeof transientFlags_);
}

std::vector<std::string> GameState::DeclaredFlagsOn() const
{
    std::vector<std::string> names;
    for (const auto& [name, number] : declaredFlags_) {
        if (number >= 1 && TestBit(saved_.block.flags, number))
            names.push_back(name);
    }
    return names;
}

std::vector<std::string> GameState::TransientFlagsOn() const
{
    std::vector<std::string> names;
    for (std::string& name : transientNames_.Names()) {
        if (TestBit(transientFlags_, transientNames_.Find(name)))
            names.push_back(std::move(name));
    }
    return names;
}

Value GameState::GetVariable(std::string_view name)
{
    auto it = saved_.variables.find(std::string(name));
    if (it == saved_.variables.end())
        return {};
    return it->second.ToVariant();
}

int GameState::GetItemCount(int id) const
{
    auto it = saved_.inventory.find(id);
    return it == saved_.inventory.end() ? 0 : it->second.count;
}

bool GameState::AddItem(int id, int delta)
{
    if (id < 1)
        return false;
    // The sum is widened and clamped to 0..MaxItemCount, and a result below 1 erases the entry;
    // for example, 3 plus -5 gives 0 and removes it.
    const int64_t count = std::clamp<int64_t>(static_cast<int64_t>(GetItemCount(id)) + delta, 0, MaxItemCount);
    if (count < 1)
        saved_.inventory.erase(id);
    else
        saved_.inventory[id] = {id, static_cast<int32_t>(count)};
    return true;
}

int32_t GameState::AddMoney(int64_t delta)
{
    // Clamped in 64 bits, so a large negative delta leaves 0 rather than wrapping.
    saved_.block.money = static_cast<int32_t>(std::clamp<int64_t>(saved_.block.money + delta, 0, MaxMoney));
    MarkChanged();
    return saved_.block.money;
}

bool GameState::SetNowPos(const char* text)
{
    if (!text)
        return false;
    // At most FixedNameSize - 1 characters are copied.
    SetFixedName(saved_.block.nowpos, text, FixedNameSize - 1);
    return true;
}

int GameState::PasonId(std::string_view pason) const
{
    // Names longer than FixedNameSize are cut before lookup, so two names sharing that prefix give
    // the same id.
    return services_->PasonId(pason.substr(0, std::min(pason.size(), FixedNameSize)));
}

bool GameState::GetMember(std::string_view pason, MemberRecord& out) const
{
    return GetMemberById(PasonId(pason), out);
}

bool GameState::GetMemberById(int id, MemberRecord& out) const
{
    // -1 is the id of an unknown name.
    if (id == -1)
        return false;
    auto it = saved_.roster.find(id);
    if (it == saved_.roster.end())
        return false;
    out = it->second;
    return true;
}

bool GameState::HasMember(std::string_view pason) const
{
    return HasMemberId(PasonId(pason));
}

bool GameState::HasMemberId(int id) const
{
    return id != -1 && saved_.roster.count(id) != 0;
}

bool GameState::GetPaty(int index, PatyRecord& out) const
{
    if (index == ExPatyIndex) {
        out = saved_.exParty;
        return true;
    }
    if (index < 0 || static_cast<size_t>(index) >= saved_.parties.size())
        return false;
    out = saved_.parties[index];
    return true;
}

int GameState::FindPatyOf(const char* pason) const
{
    if (!pason)
        return -1;
    for (size_t i = 0; i < saved_.parties.size(); ++i) {
        if (saved_.parties[i].Contains(pason))
            return static_cast<int>(i);
    }
    return -1;
}

bool GameState::GetPatyMember(int index, int slot, MemberRecord& out) const
{
    PatyRecord paty;
    if (!GetPaty(index, paty) || slot < 0 || slot >= paty.Count())
        return false;
    return GetMember(paty.slots[static_cast<size_t>(slot)].Name(), out);
}

bool GameState::GetLeaderOrMember(std::string_view pason, MemberRecord& out) const
{
    const std::string name(pason);
    const int index = FindPatyOf(name.c_str());
    // A member in a numbered party resolves to that party's first slot; otherwise to the member
    // themselves.
    if (index >= 0 && !saved_.parties[static_cast<size_t>(index)].slots.empty())
        return GetMember(saved_.parties[static_cast<size_t>(index)].slots.front().Name(), out);
    return GetMember(pason, out);
}

int GameState::CountStockMembers() const
{
    int count = 0;
    for (const auto& [id, record] : saved_.roster) {
        const std::string name(record.PasonName());
        // Only numbered parties count, so a member who is only in the reserve party counts as
        // stock.
        if (FindPatyOf(name.c_str()) < 0)
            ++count;
    }
    return count;
}

} // namespace vorn2
