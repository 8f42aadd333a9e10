// Sides, parties and the registry of units and parties.

#include "battle/BattleSides.h"

#include "battle/Battle.h"
#include "battle/BattleHost.h"
#include "base/FixedName.h"
#include "base/StringHelpers.h"
#include "base/Value.h"
#include "platform/Random.h"
#include "state/FormationPlacer.h"
#include "state/GameData.h"
#include "state/MemberRecord.h"
#include "state/PatyRecord.h"
#include "xml/XmlNode.h"
#include "xml/XmlNodeList.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

namespace vorn2 {

namespace {

// The money value of one defeated unit for each side index. LoadSideMoney overwrites it, and it is
// not reset between battles.
std::array<int32_t, 3> sideMoney = {300, 100, 100};
BraveRates braveRates;
// Party ids start at 1, because fetch_add returns the value before the increment.
std::atomic<int32_t> patyCounter{0};

// NaN gives 0; other values are clamped to the money range and then truncated toward zero.
int32_t ClampMoney(double value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<int32_t>(std::trunc(std::clamp<double>(value, -MaxMoney, MaxMoney)));
}

// Reserve party of the player in the saved game.
constexpr int ReservePaty = -5;

} // namespace

// Any name not listed here, including an unknown army, maps to side 1.
int SideIndex(std::string_view name)
{
    if (name == "user" || name == "fri" || name == "friend")
        return 0;
    if (name == "ntl" || name == "neutral")
        return 2;
    return 1;
}

// When no Money child can be selected the current values stay. Each child sets its side's value, a
// later child for the same side wins, and the function always returns true.
bool LoadSideMoney(const XmlNode& battleElement)
{
    XmlNodeList children;
    if (FAILED(children.Select(battleElement, "Money")))
        return true;
    for (int i = 0; i < children.Count(); ++i) {
        XmlNode child = children.Item(i);
        sideMoney[static_cast<size_t>(SideIndex(child.GetAttr("name")))] = child.GetAttrInt("val");
    }
    return true;
}

int32_t SideMoney(int sideIndex)
{
    return sideIndex >= 0 && sideIndex < 3 ? sideMoney[static_cast<size_t>(sideIndex)] : 0;
}

int32_t TacticsId(std::string_view text)
{
    if (text == "attack")
        return 1;
    if (text == "flying")
        return 2;
    if (text == "help")
        return 3;
    if (text == "walking")
        return -1;
    return 0;
}

// A negative n counts as losses, not as leaving. For example, n = -2 adds 2 to defeated and takes
// 2 from alive, while joined stays the same.
int32_t Side::AddMembers(int32_t n)
{
    if (n >= 0) {
        joined += n;
        alive += n;
    } else {
        defeated -= n;
        alive += n;
    }
    return alive;
}

// earned grows by the side's value times the party's money rate, clamped. For example, value 100
// and rate 1.5 add 150.
int32_t Side::OnDefeat(int32_t, float rate)
{
    defeated += 1;
    earned = ClampMoney(static_cast<double>(value) * rate + earned);
    alive -= 1;
    return alive;
}

BraveRates& Brave()
{
    return braveRates;
}

// A negative up or a positive down is ignored; 0 is accepted for both.
void SetBraveRates(float up, float down)
{
    if (up >= 0.0f)
        braveRates.up = up;
    if (down <= 0.0f)
        braveRates.down = down;
}

// Only the first FixedNameSize characters are compared, so longer names that differ only after
// that point still match.
bool PersonNameMatches(std::string_view personName, std::string_view name)
{
    return personName.substr(0, FixedNameSize) == name.substr(0, FixedNameSize);
}

// --- BattlePaty --------------------------------------------------------------

BattlePaty::BattlePaty(Battle& battle)
    : id(patyCounter.fetch_add(1) + 1), radius(BattleSettings().formation), battle(battle)
{
}

BattlePaty::~BattlePaty()
{
    Dissolve();
}

void BattlePaty::ResetIdCounterForTests()
{
    patyCounter = 0;
}

Vec3 BattlePaty::ReadPosition(const XmlNode& element, int side, float& dir)
{
    const std::string text = element.GetAttr("parampos");
    if (text.empty()) {
        dir = element.GetAttrFloat("dir");
        return {element.GetAttrFloat("x"), element.GetAttrFloat("y"), 0.0f};
    }
    // Random placement: a free spot with a clearance of three formation spacings, and a direction
    // between 0 and 2 half-turns.
    if (text == "rnd") {
        Vec3 spot = battle.FindFreeSpot(side, 3.0f * BattleSettings().formation);
        dir = static_cast<float>(Random()) * 2.0f / static_cast<float>(RandomMax);
        return spot;
    }
    // "x/y/dir", each part read as a number attribute is: what is no finite number reads 0.
    StringList parts;
    parts.Split(text.c_str());
    float values[3] = {};
    for (size_t i = 0; i < 3; ++i)
        TextToFloat(parts.At(i), values[i]);
    dir = values[2];
    return {values[0], values[1], 0.0f};
}

// Before the leader joins the sum stays open, and the leader's bonus brings
// it into range; a party that already has its leader (one placed by a
// formation) keeps it in range at once.
bool BattlePaty::ReadBattleAttributes(const XmlNode& element)
{
    // A missing attribute reads as 50.
    const float read = element.HasAttr("brave") ? element.GetAttrFloat("brave") : 50.0f;
    if (leader)
        SetBrave(read + brave);
    else
        brave = read + brave;
    if (element.HasAttr("escape"))
        escapeRatio = element.GetAttrFloat("escape") * 0.01f;
    if (element.HasAttr("money"))
        moneyRate = element.GetAttrFloat("money");
    const std::string text = element.GetAttr("tactics");
    if (!text.empty())
        tactics = TacticsId(text);
    return true;
}

HRESULT BattlePaty::Load(const XmlNode& element)
{
    // The side comes from "army", except that a saved party ("no") is forced to the player's side.
    sideName = element.GetAttr("army");
    sideIndex = SideIndex(sideName);
    float dir = 0.0f;
    const Vec3 centre = ReadPosition(element, sideIndex, dir);
    largestSize = 24.0f;
    ReadBattleAttributes(element);

    if (element.HasAttr("no")) {
        const std::string number = element.GetAttr("no");
        // "ex" selects the player's reserve party; any other value is read as a party number.
        return LoadGameDataPaty(number == "ex" ? ReservePaty : element.GetAttrInt("no"), centre.x, centre.y, dir);
    }

    XmlNodeList list;
    HRESULT result = list.Select(element, "Member");
    if (FAILED(result))
        return result;
    const std::vector<LayoutOffset>* layout = battle.Formations().FindLayout(element.GetAttr("form"));
    FormationPlacer placer;
    GameData& game = battle.Host().Game();
    StateServices& services = battle.Host().Services();
    for (int i = 0; i < list.Count(); ++i) {
        MemberRecord record;
        // A single unreadable member drops all members added so far and fails the whole party.
        if (!record.LoadXml(list.Item(i), game)) {
            DropMembers();
            return E_FAIL;
        }
        // Player members already on the field are skipped. The index i still advances, so each
        // later member keeps its own layout cell.
        if (IsUser() && battle.FindUnitByName(record.PasonName()))
            continue;
        if (layout && static_cast<size_t>(i) < layout->size()) {
            const LayoutOffset cell = (*layout)[static_cast<size_t>(i)];
            AddMember(record, cell.x, cell.y);
            // Layout cells are marked as taken so that members beyond the layout are not placed on
            // them.
            placer.Take({cell.x, cell.y});
        } else {
            const FormationPlacer::Cell cell = placer.NextFreeCell(record.GetWeaponLen(services));
            AddMember(record, cell.x, cell.y);
        }
    }
    // Counts living members into the side before placement. PlaceMembers needs the offsets that
    // AddMember stored.
    RecountAlive();
    PlaceMembers(centre.x, centre.y, dir);
    return members.empty() ? E_FAIL : S_OK;
}

// ehp is in percent, like "escape". Any earlier members are dropped first, so loading again
// replaces the party.
HRESULT BattlePaty::LoadGameDataPaty(int n, float x, float y, float dir)
{
    GameData& game = battle.Host().Game();
    PatyRecord saved;
    if (!game.GetPaty(n, saved))
        return E_INVALIDARG;
    tactics = saved.tactics;
    escapeRatio = saved.ehp * 0.01f;
    DropMembers();
    sideName = "user";
    sideIndex = 0;
    // A member already on the field (the same party placed twice) stands
    // once, so that only one unit writes it back to the roster.
    for (const PatySlot& slot : saved.slots) {
        if (slot.IsFree() || battle.FindUnitByName(slot.Name()))
            continue;
        MemberRecord record;
        if (game.GetMember(slot.Name(), record))
            AddMember(record, slot.x, slot.y);
    }
    RecountAlive();
    PlaceMembers(x, y, dir);
    return members.empty() ? E_FAIL : S_OK;
}

BattleUnit* BattlePaty::AddMember(const MemberRecord& record, float x, float y)
{
    // CreateUnit may fail, returning null; that member is then simply missing.
    RefPtr<BattleUnit> unit = battle.CreateUnit(*this, record);
    if (!unit)
        return nullptr;
    // The first member added becomes leader and adds 10 times its braveup, clamped right away. For
    // example, a pending 50 with braveup 0.5 gives 55.
    if (!leader) {
        leader = unit;
        SetBrave(brave + 10.0f * unit->Leads().braveup);
    }
    members.push_back(unit);
    offsets[unit->Id()] = {x, y};
    largestSize = std::max(largestSize, record.GetCharaSize(battle.Host().Services()));
    return unit.Get();
}

// Unlike Dissolve, this also removes each member from the battle's unit list. Side counts are left
// unchanged.
void BattlePaty::DropMembers()
{
    for (const RefPtr<BattleUnit>& member : members) {
        member->Leave();
        battle.RemoveUnit(member.Get());
    }
    members.clear();
    offsets.clear();
    leader.Reset();
    alive = 0;
}

void BattlePaty::PlaceMembers(float x, float y, float dir)
{
    // radius only grows from its starting value of one formation spacing, so it covers the
    // farthest member plus half that member's size.
    const float spacing = BattleSettings().formation;
    for (const RefPtr<BattleUnit>& member : members) {
        const Vec2 offset = GetOffset(member->Id());
        const float length = std::sqrt(offset.x * offset.x + offset.y * offset.y);
        radius = std::max(radius, length * spacing + member->Size() * 0.5f);
        member->Move().PlaceInFormation({x, y, 0.0f}, offset, dir);
    }
}

Vec2 BattlePaty::GetOffset(int unitId) const
{
    auto found = offsets.find(unitId);
    return found == offsets.end() ? Vec2{} : found->second;
}

BattleUnit* BattlePaty::GetMember(int index) const
{
    return index >= 0 && static_cast<size_t>(index) < members.size() ? members[static_cast<size_t>(index)].Get()
                                                                      : nullptr;
}

// Sends the change to the side. For example, going from 0 to 5 living members calls AddMembers(5);
// a later recount of 3 calls AddMembers(-2), which the side counts as defeats.
void BattlePaty::RecountAlive()
{
    int32_t now = 0;
    for (const RefPtr<BattleUnit>& member : members)
        now += member->Hp() > 0.0f ? 1 : 0;
    battle.GetSide(sideName).AddMembers(now - alive);
    alive = now;
}

void BattlePaty::OnMemberDefeated(BattleUnit* unit)
{
    if (!unit)
        return;
    // Losing the leader changes brave through AddBrave, so the leader's braveup scales the change.
    if (leader && leader->Id() == unit->Id())
        AddBrave(Brave().leaderDown);
    // alive never drops below 0, but the side records the defeat either way.
    if (alive > 0)
        alive -= 1;
    battle.GetSide(sideName).OnDefeat(unit->Record().level, moneyRate);
}

// Gains are scaled by 1 + braveup and losses by (2 - braveup) / 2, never below 0. For example,
// with braveup 0.5, +10 becomes +15 and -10 becomes -7.5. A delta of 0 returns without clamping.
float BattlePaty::AddBrave(float delta)
{
    if (delta == 0.0f)
        return brave;
    if (leader) {
        const float braveup = leader->Leads().braveup;
        delta *= delta >= 0.0f ? 1.0f + braveup : std::max(0.0f, (2.0f - braveup) * 0.5f);
    }
    return SetBrave(brave + delta);
}

float BattlePaty::SetBrave(float value)
{
    brave = std::clamp(value, 0.01f, 100.0f);
    return brave;
}

bool BattlePaty::SetTactics(int32_t value)
{
    // Tactics can only be set while the party has a leader, since the leader's AI receives it.
    if (!leader)
        return false;
    leader->AI().SetKind(value);
    tactics = value;
    return true;
}

bool BattlePaty::SetMode(int32_t value)
{
    if (value == mode)
        return true;
    // Mode 3 cannot switch directly to mode 1; the call is refused and nothing changes.
    if (mode == 3 && value == 1)
        return false;
    mode = value;
    // Iterates over a copy because a member's reaction may change the member list.
    const std::vector<RefPtr<BattleUnit>> notified = members;
    for (const RefPtr<BattleUnit>& member : notified)
        member->OnPatyMode(value);
    return true;
}

// Needs both no living members and every member gone from the field.
bool BattlePaty::IsDefeated() const
{
    if (alive >= 1)
        return false;
    return std::all_of(members.begin(), members.end(),
                       [](const RefPtr<BattleUnit>& member) { return IsUnitGone(*member); });
}

bool BattlePaty::Dissolve()
{
    // Members are moved out before each Leave, so a callback sees an empty party. Units stay in
    // the battle's list and side counts are unchanged.
    std::vector<RefPtr<BattleUnit>> leaving = std::move(members);
    members.clear();
    for (const RefPtr<BattleUnit>& member : leaving)
        member->Leave();
    leader.Reset();
    alive = 0;
    return true;
}

bool BattlePaty::Withdraw()
{
    // Living members are taken off the side's alive count directly, without counting them as
    // defeated.
    Side& side = battle.GetSide(sideName);
    for (const RefPtr<BattleUnit>& member : members) {
        if (member->Hp() > 0.0f)
            side.alive -= 1;
    }
    return Dissolve();
}

bool BattlePaty::AllMembersPlaced() const
{
    return std::all_of(members.begin(), members.end(),
                       [](const RefPtr<BattleUnit>& member) { return member->Move().IsAtFormationPlace(); });
}

// --- BattleUnits -------------------------------------------------------------

BattleUnits::BattleUnits() = default;

BattleUnits::~BattleUnits() = default;

void BattleUnits::Clear()
{
    // Bumping clearCount stops any RemoveDefeatedPatys loop already running. Units are moved into
    // a local so they are released only after the lists are empty.
    ++clearCount;
    current.Reset();
    sides.clear();
    RemoveDefeatedPatys(true);
    std::vector<RefPtr<BattleUnit>> dropped = std::move(units);
    units.clear();
}

bool BattleUnits::SetCurrent(BattleUnit* unit)
{
    if (!unit)
        return false;
    current = unit;
    return true;
}

// A side is created on first use with the money value in force at that moment; a later
// LoadSideMoney does not change sides that already exist.
Side& BattleUnits::GetSide(const std::string& name)
{
    auto found = sides.find(name);
    if (found != sides.end())
        return found->second;
    Side& side = sides[name];
    side.name = name;
    side.index = SideIndex(name);
    side.value = SideMoney(side.index);
    return side;
}

int64_t BattleUnits::SumEarned(int32_t sideIndex) const
{
    int64_t sum = 0;
    for (const auto& [name, side] : sides) {
        if (side.index == sideIndex)
            sum += side.earned;
    }
    return sum;
}

BattlePaty* BattleUnits::RegisterPaty(const RefPtr<BattlePaty>& paty)
{
    if (!paty)
        return nullptr;
    // A party with the same id replaces the earlier entry.
    patys[paty->Id()] = paty;
    if (paty->IsUser())
        AnnouncePlayerPaty(paty->Id());
    return paty.Get();
}

RefPtr<BattleUnit> BattleUnits::CreateUnit(BattlePaty& paty, const MemberRecord& record)
{
    RefPtr<BattleUnit> unit = MakeUnit();
    if (!unit)
        return nullptr;
    unit->JoinPaty(&paty, record);
    const float y = unit->Position().y;
    // Units are kept in descending y. A new unit goes before the first unit whose y is not
    // greater, so equal y values put the newest first: ys 5, 3, 1 plus a new 3 become 5, new 3, 3,
    // 1.
    auto at = std::find_if(units.begin(), units.end(),
                           [y](const RefPtr<BattleUnit>& other) { return !(other->Position().y > y); });
    units.insert(at, unit);
    // The first player unit created becomes current.
    if (!current && unit->IsPlayer())
        SetCurrent(unit.Get());
    return unit;
}

void BattleUnits::RemoveUnit(BattleUnit* unit)
{
    std::erase_if(units, [unit](const RefPtr<BattleUnit>& held) { return held.Get() == unit; });
    if (current.Get() == unit)
        current.Reset();
}

BattlePaty* BattleUnits::FindPaty(int id) const
{
    auto found = patys.find(id);
    return found == patys.end() ? nullptr : found->second.Get();
}

BattleUnit* BattleUnits::FindUnitByName(std::string_view name) const
{
    for (const RefPtr<BattleUnit>& unit : units) {
        if (!IsUnitGone(*unit) && PersonNameMatches(unit->Record().PasonName(), name))
            return unit.Get();
    }
    return nullptr;
}

int BattleUnits::CollectUnitsByName(std::vector<RefPtr<BattleUnit>>& list, std::string_view name) const
{
    int count = 0;
    for (const RefPtr<BattleUnit>& unit : units) {
        if (!IsUnitGone(*unit) && PersonNameMatches(unit->Record().PasonName(), name)) {
            list.push_back(unit);
            ++count;
        }
    }
    return count;
}

BattleUnit* BattleUnits::FindUnitById(int id) const
{
    for (const RefPtr<BattleUnit>& unit : units) {
        if (unit->Id() == id)
            return unit.Get();
    }
    return nullptr;
}

int BattleUnits::GetUnitId(const BattleUnit* unit) const
{
    for (const RefPtr<BattleUnit>& held : units) {
        if (held.Get() == unit)
            return unit->Id();
    }
    // Returns 0 when the unit is not in the list.
    return 0;
}

int BattleUnits::RemoveDefeatedPatys(bool all)
{
    const uint32_t start = clearCount;
    // Collected first, because dissolving while iterating the map could invalidate the iteration.
    std::vector<RefPtr<BattlePaty>> defeated;
    for (const auto& [id, paty] : patys) {
        if (all || paty->IsDefeated())
            defeated.push_back(paty);
    }
    for (const RefPtr<BattlePaty>& paty : defeated) {
        // Stops when a Clear ran during a dissolve. Clear itself calls with all set after bumping
        // the counter, so that case is exempt. The return value counts every party collected, even
        // if the loop stopped early.
        if (!all && clearCount != start)
            break;
        paty->Dissolve();
        patys.erase(paty->Id());
    }
    return static_cast<int>(defeated.size());
}

} // namespace vorn2
