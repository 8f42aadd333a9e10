// The battle: configuration, the fixed step, drawing and input of the field.

#include "battle/Battle.h"

#include "battle/BattleHost.h"
#include "battle/ScriptHost.h"
#include "graphics/Canvas.h"
#include "graphics/CharaDef.h"
#include "graphics/Display.h"
#include "graphics/StateGuards.h"
#include "graphics/TransformSaver.h"
#include "platform/MouseEvent.h"
#include "platform/Random.h"
#include "roster/MemberGrowth.h"
#include "state/GameData.h"
#include "terrain/LandServices.h"
#include "terrain/LandTypeTable.h"
#include "ui/LandView.h"
#include "xml/XmlNode.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vorn2 {

namespace {

// File-wide settings filled by LoadConfig and handed out by BattleSettings; every Battle in the
// process shares this one copy.
BattleConfig config;

// Random samples FindFreeSpot and RandomLandPoint draw before they fall back to the centre of the
// walk area.
constexpr int SpotTries = 511;
// Share of the zoom range (maxscale minus minscale) that one wheel notch moves the scale.
constexpr float WheelStep = 0.2f;
constexpr double WheelZoomTime = 500.0;

// Key codes OnKey compares: Tab or Shift toggles fast mode, Enter or Ctrl toggles the stop.
constexpr int KeyTab = 9;
constexpr int KeyEnter = 13;
constexpr int KeyShift = 16;
constexpr int KeyCtrl = 17;

// Overwrites only on a positive reading, so a zero or negative one keeps the current value.
void KeepIfPositive(float& value, const XmlNode& element, const char* name)
{
    const float read = element.GetAttrFloat(name);
    if (read > 0.0f)
        value = read;
}

// Random's result as a share of RandomMax, used to scale a span of the walk area.
float RandomShare()
{
    return static_cast<float>(Random()) / static_cast<float>(RandomMax);
}

} // namespace

const BattleConfig& BattleSettings()
{
    return config;
}

Battle::Battle(BattleHost& host) : host(host) {}

Battle::~Battle()
{
    BattleUnits::Clear();
}

bool Battle::LoadConfig(const XmlNode& element)
{
    // The config records what MaxLevel returns after the setter, not the raw attribute.
    SetMaxLevel(TruncateToInt(element.GetAttrFloat("maxlev")));
    config.maxlev = MaxLevel();
    SetNextExp(TruncateToInt(element.GetAttrFloat("nextexp")));
    config.nextexp = NextExp();
    config.combo = element.GetAttrFloat("combo");
    config.soul = element.GetAttrFloat("soul");
    // Written as a negated test so NaN fails it too: a soul of 0, below 0 or NaN becomes 1.
    if (!(config.soul > 0.0f))
        config.soul = 1.0f;
    SetSoul(config.soul);
    const int skilllev = element.GetAttrInt("skilllev");
    // A skilllev of 0 or less leaves both the config and the maximum skill level as they were.
    if (skilllev > 0) {
        config.skilllev = skilllev;
        SetMaxSkillLevel(skilllev);
    }
    KeepIfPositive(config.minscale, element, "minscale");
    KeepIfPositive(config.maxscale, element, "maxscale");
    // Bounds given the wrong way round still bound the wheel's zoom.
    if (config.minscale > config.maxscale)
        std::swap(config.minscale, config.maxscale);
    // Any nonzero integer turns party movement on.
    control.SetPatyMove(element.GetAttrInt("patymove") != 0);

    XmlNode child;
    if (SUCCEEDED(element.SelectNode("Range", child))) {
        KeepIfPositive(config.batin, child, "batin");
        KeepIfPositive(config.batkeep, child, "batkeep");
        KeepIfPositive(config.formation, child, "formation");
        KeepIfPositive(config.tactics, child, "tactics");
        KeepIfPositive(config.escape, child, "escape");
        KeepIfPositive(config.runmax, child, "runmax");
    }
    if (SUCCEEDED(element.SelectNode("BraveRate", child))) {
        SetBraveRates(child.GetAttrFloat("up"), child.GetAttrFloat("down"));
        // Unlike the Range values, an explicit dleader is taken as read, zero or negative
        // included; only its absence keeps the old value.
        if (child.HasAttr("dleader"))
            Brave().leaderDown = child.GetAttrFloat("dleader");
    }
    LoadSideMoney(element);
    return true;
}

HRESULT Battle::Init(Display& shown)
{
    display = &shown;
    Clear();
    // Formations load after Clear; a failure here returns before the land is set up and before the
    // effects register.
    HRESULT result = formations.Load();
    if (FAILED(result))
        return result;
    if (FAILED(result = land.Init(shown.Device())))
        return result;
    lastStepTime = 0.0;
    battleTime = 0.0;
    effects->RegisterAll();
    return S_OK;
}

void Battle::Clear()
{
    effects->Clear();
    markers.Clear();
    control.Reset();
    BattleUnits::Clear();
    logics.ForgetScriptRecords();
    lastStepTime = 0.0;
    battleTime = 0.0;
    land.Reset();
}

bool Battle::SetMode(int mode)
{
    // Control is enabled only for mode 1, and disabled for every other mode, even one refused
    // below.
    control.SetEnabled(mode == 1);
    if (mode != 1 && mode != 2)
        return false;
    if (display) {
        // Both accepted modes reset zoom and tilt to zero with no transition time.
        display->ZoomTo(0.0f, 0.0);
        display->TiltTo(0.0f, 0.0);
    }
    return true;
}

StatTables Battle::Tables() const
{
    return {host.Services(), host.Skills()};
}

// The step order: catch up on the game clock in fixed steps; each step that
// is not paused advances battle time, steps every unit in list order, drops
// finished units and ticks the effects; every step, paused or not, checks
// the waiting event commands. Defeated parties go after the loop.
HRESULT Battle::Update()
{
    const double now = host.Now();
    double elapsed = now - lastStepTime;
    const double step = control.IsFast() ? FastStepMilliseconds : StepMilliseconds;
    // Falling more than MaxBacklog behind does not replay the whole gap: lastStepTime moves to one
    // step before now, so exactly one step runs.
    if (elapsed > MaxBacklog) {
        lastStepTime = now - step;
        elapsed = step;
    }
    // A change of clearCount means the battle was cleared during a step; the loop then stops and
    // the defeated-party pass is skipped.
    const uint32_t start = clearCount;
    while (elapsed >= step) {
        elapsed -= step;
        lastStepTime += step;
        // Step reports false after a clear; Update still returns S_OK.
        if (!Step())
            return S_OK;
    }
    // Runs even when no step was due, as long as nothing cleared the battle.
    if (clearCount == start)
        RemoveDefeatedPatys(false);
    return S_OK;
}

bool Battle::Step()
{
    const ScriptHost::StepBudget scripts;
    const uint32_t start = clearCount;
    // Battle time always advances by the normal step length; fast mode only shortens the clock
    // interval in Update, so more steps run per real second.
    if (pauseCounter.load() <= 0) {
        battleTime += StepMilliseconds;
        // Walking a copy lets a unit's Step add or remove units without disturbing the iteration,
        // and the RefPtr copies keep each unit alive for it.
        const std::vector<RefPtr<BattleUnit>> walk = units;
        for (const RefPtr<BattleUnit>& unit : walk) {
            // Checked before each unit, so a clear caused by an earlier unit stops the walk at
            // once.
            if (clearCount != start)
                return false;
            unit->Step();
        }
        RemoveFinishedUnits();
        effects->Tick(*this);
        if (clearCount != start)
            return false;
    }
    // Triggers are checked on every step, paused or not.
    host.UpdateTriggers();
    return clearCount == start;
}

LogicCache& Battle::Logics()
{
    // The cache is pointed at the host's skills on each call, before it is handed out.
    logics.SetSkills(&host.Skills());
    return logics;
}

void Battle::RemoveFinishedUnits()
{
    std::erase_if(units, [](const RefPtr<BattleUnit>& unit) { return IsUnitGone(*unit); });
}

HRESULT Battle::Draw(Display& shown, MouseEvent& mouse)
{
    GfxDevice* device = shown.Device();
    if (!device)
        return E_POINTER;
    if (control.IsBlackout()) {
        device->Clear(GfxClearTarget | GfxClearDepth, 0xFF000000, 1.0f, 0);
        // A blackout clears colour to opaque black and depth, then returns 1 without drawing the
        // land, units or overlays.
        return 1;
    }
    land.Draw(shown);
    {
        // Border addressing applies only while the units draw; the guard's scope ends before the
        // land objects.
        StageStatePairGuard address(*device, 0, GfxStageState::AddressU, 0, GfxStageState::AddressV);
        address.first.Set(GfxAddressBorder);
        address.second.Set(GfxAddressBorder);
        DrawUnits(shown);
    }
    land.DrawObjects(shown);
    // While a blocking window is up only the markers draw; effects, the control overlay, marker
    // entries and HP bars are skipped.
    if (host.HasBlockingWindow()) {
        markers.Draw(shown);
        return S_OK;
    }
    StageStatePairGuard address(*device, 0, GfxStageState::AddressU, 0, GfxStageState::AddressV);
    address.first.Set(GfxAddressClamp);
    address.second.Set(GfxAddressClamp);
    effects->Draw(shown);
    control.Draw(shown, mouse);
    Canvas canvas;
    HRESULT result = canvas.BeginBackBuffer(device);
    // A canvas failure returns after the effects and the control overlay have already drawn.
    if (FAILED(result))
        return result;
    markers.DrawEntries(shown, canvas);
    DrawHpBars(shown, canvas);
    canvas.End();
    return S_OK;
}

// Painter's order: the list is kept in descending y, so the nearest units
// (largest y) are drawn last.
void Battle::DrawUnits(Display& shown)
{
    // Sorting the member list itself means the next Step visits units in this order, and the
    // stable sort keeps units of equal y in their previous order.
    std::stable_sort(units.begin(), units.end(), [](const RefPtr<BattleUnit>& a, const RefPtr<BattleUnit>& b) {
        return a->Position().y > b->Position().y;
    });
    GfxDevice& device = *shown.Device();
    const Matrix transform = WorldViewProjection(device);
    MaterialStateGuard saved(device, GfxRenderState::DepthBias);
    device.SetMaterial(shown.BillboardMaterial());
    for (auto unit = units.rbegin(); unit != units.rend(); ++unit)
        (*unit)->Draw(shown, transform);
}

const Quad& Battle::GetShadow()
{
    // The flag is set before the lookup, so a missing "shadow" plane is not looked up again; the
    // quad keeps no texture and DrawShadow returns S_FALSE.
    if (shadowMade)
        return shadow;
    shadowMade = true;
    CanvasResources* resources = GetCanvasResources();
    const TexRect rect = resources ? resources->FindSystemPlane("shadow") : TexRect();
    if (!rect.texture || rect.texture->Width() == 0 || rect.texture->Height() == 0)
        return shadow;
    // A negative width or height marks a mirrored plane: geometry uses the absolute size and the
    // texture coordinates are swapped below.
    const int w = std::abs(rect.w);
    const int h = std::abs(rect.h);
    const float left = static_cast<float>(-(w / 2));
    const float right = static_cast<float>(w / 2);
    // Integer halves truncate: a height of 20 gives top -10 and bottom 10, one of 21 gives top -11
    // and bottom 10.
    const float top = static_cast<float>(-h + rect.h / 2);
    const float bottom = static_cast<float>(rect.h / 2);
    const float width = static_cast<float>(rect.texture->Width());
    const float height = static_cast<float>(rect.texture->Height());
    float uLeft = static_cast<float>(rect.x) / width;
    float uRight = static_cast<float>(rect.x + w) / width;
    float vTop = static_cast<float>(rect.y) / height;
    float vBottom = static_cast<float>(rect.y + h) / height;
    if (rect.w < 0)
        std::swap(uLeft, uRight);
    if (rect.h < 0)
        std::swap(vTop, vBottom);
    shadow.texture = rect.texture;
    shadow.corners[0] = {left, top, 0.0f, uLeft, vTop};
    shadow.corners[1] = {right, top, 0.0f, uRight, vTop};
    shadow.corners[2] = {right, bottom, 0.0f, uRight, vBottom};
    shadow.corners[3] = {left, bottom, 0.0f, uLeft, vBottom};
    return shadow;
}

HRESULT Battle::DrawShadow(Display& shown, const Vec3& at)
{
    GfxDevice* device = shown.Device();
    const Quad& quad = GetShadow();
    if (!device || !quad.texture)
        return S_FALSE;
    TransformSaver world(*device, GfxTransform::World);
    // Depth testing is turned off around the fan, so the shadow draws over the ground, then set
    // back to the saved value.
    const uint32_t depthTest = device->GetRenderState(GfxRenderState::ZEnable);
    // The saved world matrix is prefixed by a translation to at.
    world.Set(ToGfxMatrix(Matrix::Multiply(Matrix::Translation(at.x, at.y, at.z), ToMatrix(world.Saved()))));
    device->SetRenderState(GfxRenderState::ZEnable, 0);
    const HRESULT result = quad.DrawFan(device);
    device->SetRenderState(GfxRenderState::ZEnable, depthTest);
    return result;
}

HRESULT Battle::DrawHpBars(Display& shown, Canvas& canvas)
{
    // Indexed by the clamped side; index 3 also marks a side-0 unit at or below its escape HP.
    static const char* const Fills[] = {"plybar", "enebar", "fribar", "dwnbar"};
    CanvasResources* resources = GetCanvasResources();
    if (!resources)
        return S_OK;
    const TexRect frame = resources->FindSystemPlane("hpbar");
    for (const RefPtr<BattleUnit>& unit : units) {
        // A maximum HP of zero or less is skipped here, which also keeps the division in the fill
        // width from dividing by zero.
        if (unit->HpBarTimer() <= 0 || unit->Stats().max[StatHp] <= 0.0f)
            continue;
        const Vec3 at = shown.WorldToScreen(unit->Position());
        // The bar is centred on the unit's truncated screen x and hangs from its screen y.
        const float x = std::trunc(at.x) - static_cast<float>(frame.w / 2);
        const float y = std::trunc(at.y);
        // A bar entirely off the canvas is skipped; one partly on it still draws.
        if (!(x + static_cast<float>(frame.w) >= 0.0f && x <= static_cast<float>(canvas.Width()) &&
              y + static_cast<float>(frame.h) >= 0.0f && y <= static_cast<float>(canvas.Height())))
            continue;
        // Clamping keeps the Fills index within its four entries whatever side value a unit
        // carries.
        int side = std::clamp(unit->SideIndexValue(), 0, 3);
        if (side == 0 && unit->Hp() <= unit->EscapeHp())
            side = 3;
        TexRect fill = resources->FindSystemPlane(Fills[side]);
        // The fill width follows the HP share, truncated: 30 of 120 HP on a fill 100 wide gives
        // 25.
        fill.w = TruncateToInt(unit->Hp() / unit->Stats().max[StatHp] * static_cast<float>(fill.w));
        canvas.DrawTexRect(frame, x, y);
        // The fill sits one pixel inside the frame.
        canvas.DrawTexRect(fill, x + 1.0f, y + 1.0f);
    }
    return S_OK;
}

bool Battle::OnKey(int key, bool repeat)
{
    // Repeats are ignored, so a held key toggles once.
    if (repeat)
        return false;
    if (key == KeyTab || key == KeyShift) {
        control.ToggleFast();
        return true;
    }
    if (key == KeyEnter || key == KeyCtrl) {
        control.ToggleStop();
        return true;
    }
    return false;
}

bool Battle::OnMouseEvent(Display& shown, MouseEvent& event)
{
    // Land editing gets the event first, then the command overlay, then the units.
    if (land.EditState().IsEditing() && land.OnMouse(shown, event))
        return true;
    if (control.IsCommandMode() && control.OnMouse(shown, event))
        return true;
    // Units with HP at or below zero cannot be picked; the list is in DrawUnits' order, so the
    // first hit is the unit drawn on top.
    BattleUnit* unit = UnitAtScreen(shown, event.x, event.y);
    switch (event.type) {
    case MouseEventType::LeftDown:
        if (unit && unit->IsPlayer())
            SetCurrent(unit);
        // The press is consumed even when it hit no unit.
        return true;
    case MouseEventType::LeftDblClk:
        if (unit && unit->IsPlayer() && !control.IsCommandMode()) {
            SetCurrent(unit);
            control.ToggleCommandMode();
            return true;
        }
        // A double click that does not enter command mode falls through to show the unit's status.
        [[fallthrough]];
    case MouseEventType::RightDblClk:
        // Hidden enemies show no status.
        if (unit && !unit->Move().IsHiddenEnemy())
            host.ShowUnitStatus(*unit);
        return true;
    case MouseEventType::WheelUp:
    case MouseEventType::WheelDown: {
        const float zoom = shown.Zoom();
        // The scale is the reciprocal of the current zoom; a zero or negative zoom counts as 1.
        // With minscale 0.5 and maxscale 2.5 a notch moves 0.4, so zoom 1 wheeled up asks for 1.4.
        const float scale = zoom > 0.0f ? 1.0f / zoom : 1.0f;
        const float delta = WheelStep * (config.maxscale - config.minscale);
        const float next = event.type == MouseEventType::WheelUp ? scale + delta : scale - delta;
        shown.ZoomTo(std::clamp(next, config.minscale, config.maxscale), WheelZoomTime);
        return true;
    }
    default:
        // Every other event goes to the land.
        return land.OnMouse(shown, event);
    }
}

RefPtr<BattlePaty> Battle::AddPaty(const XmlNode& element)
{
    const std::string user = element.GetAttr("user");
    // A "user" attribute makes the element place the player's saved parties by formation name, and
    // the call returns null even when parties were placed.
    if (!user.empty()) {
        PlacePlayerPatys(user, element);
        return nullptr;
    }
    RefPtr<BattlePaty> paty(new BattlePaty(*this));
    // A party that fails to load is dropped without being registered.
    if (FAILED(paty->Load(element)))
        return nullptr;
    RegisterPaty(paty);
    return paty;
}

bool Battle::SetCurrent(BattleUnit* unit)
{
    // Picking a different unit leaves command mode.
    if (control.IsCommandMode() && unit != Current())
        control.ToggleCommandMode();
    return BattleUnits::SetCurrent(unit);
}

int Battle::WithdrawSide(int sideIndex)
{
    int count = 0;
    // Walking a copy keeps the iteration intact if Withdraw changes the party map.
    const std::map<int, RefPtr<BattlePaty>> walk = patys;
    for (const auto& [id, paty] : walk) {
        if (paty->SideIndexValue() == sideIndex) {
            paty->Withdraw();
            ++count;
        }
    }
    return count;
}

Vec3 Battle::FindFreeSpot(int side, float radius)
{
    const RectF& walk = land.Grid().WalkRect();
    const float batin = config.batin;
    for (int i = 0; i < SpotTries; ++i) {
        Vec3 point;
        // Samples are inset by the radius on every side; a point must be passable and farther than
        // batin from the nearest enemy, or have no enemy at all.
        point.y = walk.top + radius + RandomShare() * (walk.bottom - walk.top - 2.0f * radius);
        point.x = walk.left + radius + RandomShare() * (walk.right - walk.left - 2.0f * radius);
        if (!land.IsPassable(point, radius, Battle::EdgeRadius))
            continue;
        float distance = 0.0f;
        const BattleUnit* enemy = NearestEnemyAt(point, side, &distance);
        if (!enemy || distance > batin) {
            point.z = land.HeightAt(point.x, point.y);
            return point;
        }
    }
    // After every try fails, the walk area's centre is returned unchecked for passability and
    // enemies.
    Vec3 centre{(walk.left + walk.right) / 2.0f, (walk.top + walk.bottom) / 2.0f, 0.0f};
    centre.z = land.HeightAt(centre.x, centre.y);
    return centre;
}

Vec3 Battle::RandomLandPoint(float radius)
{
    const RectF& walk = land.Grid().WalkRect();
    for (int i = 0; i < SpotTries; ++i) {
        Vec3 point;
        // Unlike FindFreeSpot, samples are not inset by the radius and enemies are not considered.
        point.y = walk.top + RandomShare() * (walk.bottom - walk.top);
        point.x = walk.left + RandomShare() * (walk.right - walk.left);
        if (land.IsPassable(point, radius, Battle::EdgeRadius)) {
            point.z = land.HeightAt(point.x, point.y);
            return point;
        }
    }
    Vec3 centre{(walk.left + walk.right) / 2.0f, (walk.top + walk.bottom) / 2.0f, 0.0f};
    centre.z = land.HeightAt(centre.x, centre.y);
    return centre;
}

BattleUnit* Battle::UnitAtScreen(Display& shown, int x, int y) const
{
    for (const RefPtr<BattleUnit>& unit : units) {
        if (unit->Hp() <= 0.0f)
            continue;
        const Rect r = unit->ScreenRect(shown);
        // Half-open bounds: a point on the right or bottom edge belongs to the next rectangle.
        if (r.left <= x && x < r.right && r.top <= y && y < r.bottom)
            return unit.Get();
    }
    return nullptr;
}

bool Battle::LookAtUnit(BattleUnit* unit)
{
    if (!unit || !display)
        return false;
    const Vec3& at = unit->Position();
    display->SetTarget(at.x, at.y, at.z);
    return true;
}

bool Battle::ZoomToUnit(BattleUnit* unit, double duration)
{
    if (!unit || !display)
        return false;
    Vec3 at = unit->Position();
    // The focus point is offset by the unit's height along y, as in UnitFocusPoint.
    at.y -= unit->Height();
    display->PushFocus(at, duration);
    return true;
}

bool Battle::SetBlackout()
{
    control.SetBlackout(true);
    return true;
}

bool Battle::AddMarker(const std::string& plane, const Vec3& point)
{
    return markers.AddMarker(plane, point);
}

void Battle::PlacePlayerPatys(const std::string& name, const XmlNode& element)
{
    const Formation* formation = formations.FindFormation(name);
    if (!formation)
        return;
    // This party only reads the element's position and facing and is never registered.
    RefPtr<BattlePaty> reader(new BattlePaty(*this));
    FormationPlace centre;
    const Vec3 at = reader->ReadPosition(element, 0, centre.dir);
    centre.x = at.x;
    centre.y = at.y;
    for (const FormationEntry& entry : formation->entries) {
        const FormationPlace place = ArmyFormation::PlaceEntry(entry, centre);
        RefPtr<BattlePaty> paty(new BattlePaty(*this));
        // An entry whose saved party fails to load is skipped; the others are still placed.
        if (FAILED(paty->LoadGameDataPaty(entry.id, place.x, place.y, place.dir)))
            continue;
        paty->ReadBattleAttributes(element);
        // The members joined under the saved tactics: the leader takes the
        // element's too.
        paty->SetTactics(paty->Tactics());
        RegisterPaty(paty);
    }
}

bool Battle::ApplyResult(GameData& game)
{
    return control.Result().Apply(game, *this, battleTime);
}

void Battle::AnnouncePlayerPaty(int patyId)
{
    host.SendToPatyHp(patyId);
}

RefPtr<BattleUnit> Battle::MakeUnit()
{
    return RefPtr<BattleUnit>(new BattleUnit(*this));
}

// --- the window service ------------------------------------------------------

RefPtr<WindowUnit> Battle::UnitById(int id)
{
    return RefPtr<WindowUnit>(FindUnitById(id));
}

RefPtr<WindowUnit> Battle::CurrentUnit()
{
    return RefPtr<WindowUnit>(Current());
}

// A window's unit is the battle's by its id, so a unit of another battle is refused.
bool Battle::SetCurrent(WindowUnit* unit)
{
    // The window unit is mapped back through its id, so only a unit this battle holds can become
    // current.
    return unit && SetCurrent(FindUnitById(unit->Id()));
}

bool Battle::LookAtUnit(WindowUnit* unit)
{
    return unit && LookAtUnit(FindUnitById(unit->Id()));
}

bool Battle::PatyMembers(int patyId, std::vector<RefPtr<WindowUnit>>& members)
{
    members.clear();
    const BattlePaty* paty = FindPaty(patyId);
    if (!paty)
        return false;
    for (const RefPtr<BattleUnit>& unit : paty->Members()) {
        // Null members are skipped, so the list can be shorter than the party.
        if (unit)
            members.emplace_back(unit.Get());
    }
    return true;
}

BattleControlState Battle::ControlState()
{
    return {control.IsCommandMode(), control.IsFast(), control.IsStopped()};
}

bool Battle::OnMouse(MouseEvent& event)
{
    return display && OnMouseEvent(*display, event);
}

bool Battle::EditedLandType(float x, float y, int& number, std::string& name)
{
    if (!land.EditState().IsEditing())
        return false;
    // The type number is read from the land grid at the point and its name from the land type
    // table.
    number = land.Grid().TypeAt(x, y);
    name = land.Services().LandTypes().GetTypeName(number);
    return true;
}

void Battle::CollectMapUnits(std::vector<MapUnit>& marks)
{
    marks.clear();
    marks.reserve(units.size());
    for (const RefPtr<BattleUnit>& unit : units) {
        const Vec3& at = unit->Position();
        // The hidden flag goes along with each mark, so the map can leave hidden enemies out.
        marks.push_back(MapUnit{at.x, at.y, unit->Size(), unit->SideIndexValue(), unit->Hp(),
                                unit->Move().IsHiddenEnemy()});
    }
}

RefPtr<WindowUnit> Battle::UnitByName(const std::string& name)
{
    return RefPtr<WindowUnit>(FindUnitByName(name));
}

bool Battle::UnitHeadOnScreen(WindowUnit& unit, int& sx, int& sy)
{
    BattleUnit* found = FindUnitById(unit.Id());
    if (!found || !display)
        return false;
    const Vec3 head = found->HeadPosition(*display);
    sx = TruncateToInt(head.x);
    sy = TruncateToInt(head.y);
    return true;
}

bool Battle::UnitFocusPoint(WindowUnit& unit, Vec3& point)
{
    BattleUnit* found = FindUnitById(unit.Id());
    if (!found)
        return false;
    point = found->Position();
    point.y -= found->Height();
    return true;
}

// --- the slash queries -------------------------------------------------------

bool Battle::SelectedUnitName(std::string& name)
{
    // A name is given only in command mode with a current unit.
    if (!control.IsCommandMode() || !Current())
        return false;
    name = Current()->PersonName();
    return true;
}

bool Battle::UnitPlacement(std::string_view name, float& x, float& y, float& facing)
{
    BattleUnit* unit = FindUnitByName(name);
    if (!unit)
        return false;
    x = unit->Position().x;
    y = unit->Position().y;
    facing = unit->Facing();
    return true;
}

bool Battle::UnitMember(std::string_view name, MemberRecord& record)
{
    // Member records are served only while control is enabled.
    BattleUnit* unit = control.IsEnabled() ? FindUnitByName(name) : nullptr;
    if (!unit)
        return false;
    record = unit->Record();
    return true;
}

bool Battle::UnitSkillLevel(std::string_view name, std::string_view skill, int& level)
{
    // Skill levels are served only while control is enabled.
    BattleUnit* unit = control.IsEnabled() ? FindUnitByName(name) : nullptr;
    if (!unit)
        return false;
    level = unit->Stats().skills.FindByName(std::string(skill), host.Skills()).level;
    return true;
}

bool Battle::LoadResult(const XmlNode& element)
{
    // The game's monlev setting goes to the result load.
    return control.Result().Load(element, host.Game().Settings().monlev);
}

BattleResultValues Battle::Result()
{
    const BattleResult& result = control.Result();
    BattleResultValues values;
    values.medical = result.MedicalCost(*this);
    values.ko = result.KoMoney(*this);
    values.bonus = result.Bonus();
    values.combo = result.LongestCombo();
    values.items = result.Items();
    return values;
}

bool Battle::ResultValue(std::string_view word, Value& value)
{
    const BattleResult& result = control.Result();
    // Unknown words return false and leave value unchanged.
    if (word == "combo")
        value = Value(result.LongestCombo());
    else if (word == "time")
        value = Value(battleTime);
    else if (word == "ko")
        value = Value(result.KoMoney(*this));
    else if (word == "medical")
        value = Value(result.MedicalCost(*this));
    else if (word == "bonus")
        value = Value(result.Bonus());
    else
        return false;
    return true;
}

bool Battle::SideCount(std::string_view sideName, std::string_view which, int& count)
{
    // An unknown side name returns false.
    auto found = sides.find(std::string(sideName));
    if (found == sides.end())
        return false;
    const Side& side = found->second;
    // dead, entry and live map to defeated, joined and alive; any other word returns false with
    // count unchanged.
    if (which == "dead")
        count = side.defeated;
    else if (which == "entry")
        count = side.joined;
    else if (which == "live")
        count = side.alive;
    else
        return false;
    return true;
}

} // namespace vorn2
