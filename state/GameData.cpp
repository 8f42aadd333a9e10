/*
 * Implements the script-facing part of GameData: reading config and UserData elements, resolving
 * the reserved "_" variables and their operators, money and stage changes, and whole-file save and
 * load. Attribute expansion goes through one process-wide pointer, which InstallVariableExpansion
 * sets and which only the destructor of that same object clears. Load parses into a separate
 * SavedState and normalises its parties with RestorePartyRules. It then drops the battle and the
 * transient flags before swapping the new state in.
 */
#include "state/GameData.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>

#include "base/StringHelpers.h"
#include "platform/Random.h"
#include "state/SaveFile.h"
#include "xml/XmlNodeList.h"

namespace vorn2 {

namespace {

constexpr std::string_view TempPrefix = "_temp";

// Atomic because the save-slot lists make and drop game data on their
// reader threads, whose destructors look at it.
std::atomic<GameData*> expansionSource{nullptr};

// Returns false when no game is installed, so expansion after the installed game is destroyed
// expands nothing.
bool ExpandThroughInstalledGame(std::string& text)
{
    GameData* game = expansionSource.load();
    return game && ExpandVariable(text, *game);
}

// Non-positive values count as absent: SettingOrDefault(0, 8) and SettingOrDefault(-3, 8) both
// give 8, while 5 stays 5.
int32_t SettingOrDefault(int32_t value, int32_t fallback)
{
    return value > 0 ? value : fallback;
}

// A file may list a name twice in a party, a member in several numbered
// parties, or more parties than maxpaty allows. Repeated entries are dropped
// (the first stays; a party left empty goes as it would in play) and the
// members of parties beyond maxpaty stay in the roster as reserve members,
// so that every member is shown and none twice. A game whose settings were
// never read has no party limit.
void RestorePartyRules(SavedState& state, int32_t maxpaty)
{
    // The reserve party and the numbered parties keep separate seen-sets, so a member may appear
    // once in each.
    std::set<std::string, std::less<>> inExParty;
    state.exParty.DropRepeated(inExParty);
    std::set<std::string, std::less<>> inNumbered;
    for (auto paty = state.parties.begin(); paty != state.parties.end();) {
        // A party is erased only when DropRepeated returns true and its count is then zero; erase
        // yields the next iterator, so the loop advances only in the else branch.
        if (paty->DropRepeated(inNumbered) && paty->Count() == 0)
            paty = state.parties.erase(paty);
        else
            ++paty;
    }
    // For example, with maxpaty 8 and ten parties, the parties at indices 8 and 9 are cut.
    if (maxpaty > 0 && state.parties.size() > static_cast<size_t>(maxpaty))
        state.parties.resize(static_cast<size_t>(maxpaty));
}

} // namespace

GameData::~GameData()
{
    // The compare-exchange clears the global only if it still points at this object, so destroying
    // any other GameData leaves the installed game and its hook in place.
    GameData* installed = this;
    if (expansionSource.compare_exchange_strong(installed, nullptr))
        VarXmlNode::SetExpansion(nullptr);
}

void GameData::InstallVariableExpansion()
{
    // A later call from another GameData replaces this one as the source.
    expansionSource = this;
    VarXmlNode::SetExpansion(&ExpandThroughInstalledGame);
}

bool GameData::LoadConfig(const XmlNode& element)
{
    settings_.moneyLabel = element.GetAttr("money");
    if (settings_.moneyLabel.empty())
        settings_.moneyLabel = "E";
    settings_.maxpaty = SettingOrDefault(element.GetAttrInt("maxpaty"), 8);
    settings_.maxmember = SettingOrDefault(element.GetAttrInt("maxmember"), 8);
    settings_.maxstock = SettingOrDefault(element.GetAttrInt("maxstock"), 20);
    settings_.empprice = SettingOrDefault(element.GetAttrInt("empprice"), 1000);
    // Names are only ever inserted into locked_ here, so a second config adds to the earlier
    // locks.
    const std::string lock = element.GetAttr("lock");
    StringList names;
    names.Split(lock.c_str());
    for (size_t i = 0; i < names.Count(); ++i)
        locked_.insert(names.At(i));
    return true;
}

bool GameData::ApplyUserData(const XmlNode& element)
{
    // The money value may be negative; AddMoney clamps the total into 0..MaxMoney.
    AddMoney(element.GetAttrInt("money"));
    XmlNodeList members;
    // Member elements are applied before Get elements, and each one is wrapped in VarXmlNode so
    // its "=name" values are expanded.
    if (SUCCEEDED(members.Select(element, "Member"))) {
        for (int i = 0; i < members.Count(); ++i)
            ApplyMemberElement(VarXmlNode(members.Item(i)));
    }
    XmlNodeList gets;
    if (SUCCEEDED(gets.Select(element, "Get"))) {
        for (int i = 0; i < gets.Count(); ++i)
            ApplyGet(VarXmlNode(gets.Item(i)));
    }
    // An absent or non-positive monlev, or an empty stage, leaves the current value.
    const int32_t monlev = element.GetAttrInt("monlev");
    if (monlev > 0)
        settings_.monlev = monlev;
    const std::string stage = element.GetAttr("stage");
    if (!stage.empty())
        SetStage(stage.c_str());
    // MarkChanged runs even when nothing was applied.
    MarkChanged();
    return true;
}

bool GameData::ApplyMemberElement(const XmlNode& element)
{
    // unview is checked before review, so an element carrying both only hides. The hide is not
    // forced, so a locked member who stands in a party stays.
    const std::string unview = element.GetAttr("unview");
    if (!unview.empty())
        return HideMember(unview, false);
    const std::string review = element.GetAttr("review");
    if (!review.empty())
        return ShowMember(review);
    return AddMemberFromXml(element);
}

bool GameData::ApplyGet(const XmlNode& element)
{
    // Each text is expanded and then converted by LeadingInteger; an item always adds exactly one
    // unit.
    std::string money = element.GetAttr("money");
    ExpandVariable(money, *this);
    if (!money.empty())
        AddMoney(LeadingInteger(money));
    std::string item = element.GetAttr("item");
    ExpandVariable(item, *this);
    if (!item.empty())
        AddItem(LeadingInteger(item), 1);
    // A nonzero result hands the battle result to the services object, after the money and the
    // item.
    if (element.GetAttrInt("result") != 0)
        Services().ApplyBattleResult(*this);
    return true;
}

Value GameData::GetVariable(std::string_view name)
{
    if (name.empty())
        return {};
    // Names that IsSystemVarName rejects read the saved variables. The tests below run only for
    // reserved names, and an unknown reserved name gives an empty Value.
    if (!IsSystemVarName(name))
        return GameState::GetVariable(name);
    if (name.starts_with(TempPrefix)) {
        // The key drops six characters, so "_temp1" and "_temp2" share one.
        const std::string key(name.substr(std::min<size_t>(6, name.size())));
        return temporaries_[key].ToVariant();
    }
    // _last reads the variable most recently written through ApplyOperator, or empty before any
    // write.
    if (name == "_last")
        return settings_.lastVariableName.empty() ? Value() : GameState::GetVariable(settings_.lastVariableName);
    if (name == "_money")
        return Value(Money());
    // The result is Random() as a fraction of RandomMax, in float.
    if (name == "_rnd")
        return Value(static_cast<float>(Random()) / static_cast<float>(RandomMax));
    if (name == "_monlev")
        return Value(settings_.monlev);
    if (name == "_battime")
        return Value(Block().battime);
    if (name == "_nowpos")
        return Value(std::string(NowPos()));
    if (name == "_maxcombo")
        return Value(Block().maxcombo);
    if (name == "_stage")
        return Value(Stage());
    return {};
}

bool GameData::ApplyOperator(std::string_view name, std::string_view op, std::string_view operand)
{
    if (name.empty())
        return false;
    // Unlike in GetVariable, the _temp test runs before IsSystemVarName, so temporaries are
    // written whatever that test says.
    if (name.starts_with(TempPrefix)) {
        const std::string key(name.substr(std::min<size_t>(6, name.size())));
        return temporaries_[key].Apply(op, operand, this);
    }
    if (IsSystemVarName(name)) {
        // Reserved values are read-only: the operation works on a copy.
        VariableValue copy = VariableValue::FromVariant(GetVariable(name));
        return copy.Apply(op, operand, this);
    }
    // Only writes to saved variables update _last; temporaries and reserved names leave it as it
    // was.
    settings_.lastVariableName = std::string(name);
    return saved_.variables[settings_.lastVariableName].Apply(op, operand, this);
}

bool GameData::Pay(int32_t amount)
{
    // The check runs before any change, so a refused payment alters nothing.
    if (Money() < amount) {
        Services().ShowSystemMsg("poormoney");
        return false;
    }
    // Widening to 64 bits before negating keeps -amount from overflowing for the smallest int32.
    AddMoney(-static_cast<int64_t>(amount));
    return true;
}

bool GameData::SetStage(const char* text)
{
    if (!text || std::strlen(text) > MaxStageLength)
        return false;
    saved_.stage = text;
    return true;
}

int GameData::UpdateMaxCombo(int n)
{
    // Returns the stored maximum, not n: with 12 stored and n 7, the result is 12.
    saved_.block.maxcombo = std::max(saved_.block.maxcombo, n);
    return saved_.block.maxcombo;
}

bool GameData::AddBattleTime(double t)
{
    saved_.block.battime += t;
    MarkChanged();
    return true;
}

bool GameData::SetMaxMember(int n)
{
    if (n < 1)
        return false;
    settings_.maxmember = n;
    return true;
}

bool GameData::SetMaxPaty(int n)
{
    if (n < 1)
        return false;
    settings_.maxpaty = n;
    return true;
}

bool GameData::IsLocked(std::string_view name) const
{
    return locked_.find(name) != locked_.end();
}

bool GameData::StorePaty(int index, const PatyRecord& paty)
{
    // ExPatyIndex is tested first; a numbered index must already exist, because StorePaty never
    // appends a party.
    if (index == ExPatyIndex)
        saved_.exParty = paty;
    else if (index >= 0 && static_cast<size_t>(index) < saved_.parties.size())
        saved_.parties[index] = paty;
    else
        return false;
    MarkChanged();
    return true;
}

bool GameData::StoreMember(const MemberRecord& record)
{
    // A record whose name has no roster entry is refused rather than added; new members go through
    // AddMember.
    const int id = PasonId(record.PasonName());
    auto it = id == -1 ? saved_.roster.end() : saved_.roster.find(id);
    if (it == saved_.roster.end())
        return false;
    it->second = record;
    MarkChanged();
    return true;
}

HRESULT GameData::Save(std::string_view path)
{
    ByteWriter out;
    WriteSaveFile(Version(), saved_, out);
    return ReplaceFileContents(path, out.Bytes());
}

HRESULT GameData::Load(std::string_view path)
{
    std::vector<uint8_t> bytes;
    HRESULT hr = ReadFileContents(path, bytes);
    if (FAILED(hr))
        return hr;
    SavedState loaded;
    // nullptr asks for no version report, and false parses the whole file, unlike ReadHeader,
    // which passes true.
    hr = ParseSaveFile(bytes, Version(), Services(), nullptr, loaded, false);
    if (FAILED(hr))
        return hr;
    // The party limit comes from the current settings, so it applies only if LoadConfig ran before
    // Load.
    RestorePartyRules(loaded, settings_.maxpaty);
    // The battle goes before the loaded state comes in: its units write
    // themselves back into the game being left, never over the save's roster.
    Services().DropBattle();
    ClearTransientFlags();
    saved_ = std::move(loaded);
    MarkChanged();
    // Runs after the swap, so it preloads the loaded roster.
    PreloadMemberCharas();
    return S_OK;
}

bool GameData::PreloadMemberCharas()
{
    std::set<std::string> names;
    for (const auto& [id, record] : saved_.roster) {
        std::string name = record.GetCharaName(Services());
        if (!name.empty())
            names.insert(std::move(name));
    }
    for (const std::string& name : names)
        Services().PreloadChara(name);
    return true;
}

HRESULT GameData::ReadHeader(std::string_view path, SaveVersion* version)
{
    std::vector<uint8_t> bytes;
    HRESULT hr = ReadSaveHead(path, bytes);
    if (FAILED(hr))
        return hr;
    SavedState head;
    hr = ParseSaveFile(bytes, Version(), Services(), version, head, true);
    if (FAILED(hr))
        return hr;
    // Reset empties the running game, and only the block and stage from the header are put back,
    // so ReadHeader on the live game discards its roster and parties.
    Reset();
    saved_.block = head.block;
    saved_.stage = std::move(head.stage);
    return S_OK;
}

} // namespace vorn2
