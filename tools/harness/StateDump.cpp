/*
 * Produces a JSON picture of the running game for the harness's dump action. DumpState opens one
 * top-level object and calls each writer in the Sections table in turn. Each section writer adds
 * its own keys to that object, and the smaller helpers each write one nested value. Game texts
 * pass through WriteText, which converts them from CP932 to UTF-8 because JsonWriter writes bytes
 * as given. Apart from the Application passed in, the writers read the game data, window manager,
 * world map, battle and event engine through their global getters.
 */
#include "tools/harness/StateDump.h"

#include "app/Application.h"
#include "base/Text.h"
#include "battle/Battle.h"
#include "data/SkillTable.h"
#include "effects/AttackDefs.h"
#include "effects/EffectManager.h"
#include "graphics/CharaDef.h"
#include "graphics/Display.h"
#include "state/GameData.h"
#include "tools/harness/JsonWriter.h"
#include "ui/BackgroundFilled.h"
#include "ui/FieldWindow.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace vorn2 {

namespace {

// All game text in the dump goes through here; writing it directly with json.String would put
// CP932 bytes into the JSON.
void WriteText(JsonWriter& json, std::string_view cp932)
{
    json.String(Cp932ToUtf8(cp932));
}

void WriteNames(JsonWriter& json, const std::vector<std::string>& names)
{
    json.BeginArray();
    for (const std::string& name : names)
        WriteText(json, name);
    json.EndArray();
}

// Only the first Count() slots are written, not every entry of the slots array.
void WriteParty(JsonWriter& json, const PatyRecord& party)
{
    json.BeginObject();
    json.Key("tactics");
    json.Int(party.tactics);
    json.Key("ehp");
    json.Float(party.ehp);
    json.Key("members");
    json.BeginArray();
    for (int i = 0; i < party.Count(); ++i) {
        const PatySlot& slot = party.slots[static_cast<size_t>(i)];
        json.BeginObject();
        json.Key("name");
        WriteText(json, slot.Name());
        json.Key("x");
        json.Float(slot.x);
        json.Key("y");
        json.Float(slot.y);
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
}

// An item is written as a two-element array, [kind, id].
void WriteItemRef(JsonWriter& json, const ItemRef& item)
{
    json.BeginArray();
    json.Int(item.kind);
    json.Int(item.id);
    json.EndArray();
}

void WriteMember(JsonWriter& json, int id, const MemberRecord& member)
{
    json.BeginObject();
    json.Key("id");
    json.Int(id);
    json.Key("pason");
    WriteText(json, member.PasonName());
    json.Key("job");
    WriteText(json, member.JobName());
    // The table lets one loop write each key and number pair; the keys come out in table order.
    const std::pair<const char*, int32_t> counts[] = {
        {"level", member.level}, {"alllevel", member.alllevel}, {"exp", member.exp}, {"kill", member.kill}};
    for (const auto& [name, value] : counts) {
        json.Key(name);
        json.Int(value);
    }
    const std::pair<const char*, float> stats[] = {{"hp", member.hp},   {"mp", member.mp},   {"atc", member.atc},
                                                   {"def", member.def}, {"mag", member.mag}, {"spd", member.spd},
                                                   {"mov", member.mov}};
    for (const auto& [name, value] : stats) {
        json.Key(name);
        json.Float(value);
    }
    json.Key("wep");
    WriteItemRef(json, member.wep);
    json.Key("body");
    WriteItemRef(json, member.body);
    json.Key("acs");
    WriteItemRef(json, member.acs);
    json.Key("skills");
    json.BeginArray();
    // Free skill slots are left out, so the array holds only [name, level] pairs of skills that
    // are held.
    for (const SkillSlot& skill : member.skills) {
        if (skill.IsFree())
            continue;
        json.BeginArray();
        WriteText(json, FixedNameView(skill.name));
        json.Int(skill.level);
        json.EndArray();
    }
    json.EndArray();
    json.EndObject();
}

void WriteMembers(JsonWriter& json, const std::map<int, MemberRecord>& members)
{
    json.BeginArray();
    // std::map goes through its keys in ascending order, so members come out sorted by id.
    for (const auto& [id, member] : members)
        WriteMember(json, id, member);
    json.EndArray();
}

void WriteRunState(Application& app, JsonWriter& json)
{
    json.Key("mode");
    json.Int(app.Mode());
    json.Key("game_time");
    // The accumulated clock time is written as a 64-bit integer, so a large total is not cut to
    // int.
    json.Int(static_cast<int64_t>(app.Clock().Accumulated()));
}

void WriteGameState(Application&, JsonWriter& json)
{
    // The game data comes from its global getter; the Application is not used.
    const GameData& game = *GetGameData();
    json.Key("money");
    json.Int(game.Money());
    json.Key("battle_time");
    json.Float(static_cast<float>(game.Block().battime));
    json.Key("max_combo");
    json.Int(game.Block().maxcombo);
    json.Key("flags");
    WriteNames(json, game.DeclaredFlagsOn());
    json.Key("transient_flags");
    WriteNames(json, game.TransientFlagsOn());

    json.Key("variables");
    json.BeginObject();
    // Each variable keeps its type: numbers become JSON numbers, texts become strings, and any
    // other value becomes null. Names are converted from CP932 as well.
    for (const auto& [name, value] : game.Variables()) {
        json.Key(Cp932ToUtf8(name));
        if (value.IsNumber())
            json.Float(value.GetNumber());
        else if (value.IsText())
            WriteText(json, value.GetText());
        else
            json.Null();
    }
    json.EndObject();

    json.Key("items");
    json.BeginObject();
    // Each entry's id, written as text, is used as the JSON key, since JSON keys must be strings.
    // The map's own key is not written.
    for (const auto& [key, entry] : game.Inventory()) {
        json.Key(std::to_string(entry.id));
        json.Int(entry.count);
    }
    json.EndObject();

    json.Key("stage");
    WriteText(json, game.Stage());
    json.Key("nowpos");
    WriteText(json, game.NowPos());
    json.Key("ex_party");
    WriteParty(json, game.ExParty());
    json.Key("parties");
    json.BeginArray();
    for (const PatyRecord& party : game.Parties())
        WriteParty(json, party);
    json.EndArray();
    json.Key("roster");
    WriteMembers(json, game.Roster());
    json.Key("hidden");
    WriteMembers(json, game.HiddenMembers());
}

void WriteRect(JsonWriter& json, const Rect& rect)
{
    json.BeginArray();
    // A rectangle is written as [left, top, width, height].
    for (int value : {rect.left, rect.top, rect.Width(), rect.Height()})
        json.Int(value);
    json.EndArray();
}

// Back to front, as they are drawn.
void WriteWindows(Application&, JsonWriter& json)
{
    GameWindowManager& manager = *GetWindowManager();
    const std::vector<RefPtr<BaseWindow>>& open = manager.OpenWindows();
    const std::vector<RefPtr<BaseWindow>>& blocking = manager.Blocking();
    json.Key("windows");
    json.BeginArray();
    for (auto entry = open.rbegin(); entry != open.rend(); ++entry) {
        BaseWindow& window = **entry;
        // A BackgroundFilled window's WaitFilled call finishes before its fields are read.
        if (auto* filled = dynamic_cast<BackgroundFilled*>(&window))
            filled->WaitFilled();
        // A window whose ClassName is null gets an empty kind, so WriteText never receives a null
        // pointer.
        const char* kind = window.ClassName() ? window.ClassName() : "";
        json.BeginObject();
        json.Key("kind");
        WriteText(json, kind);
        json.Key("name");
        // name repeats the class name only when the window definitions hold it; otherwise it is
        // empty.
        WriteText(json, manager.Definitions().Find(kind) ? kind : "");
        json.Key("layer");
        json.Int(window.layer);
        json.Key("rect");
        Rect rect;
        rect.SetPosSize(window.x, window.y, window.width, window.height);
        WriteRect(json, rect);
        json.Key("visible");
        json.Bool(!window.hidden);
        json.Key("blocking");
        // A window counts as blocking when the same pointer is in the manager's blocking list; the
        // list is searched again for each window.
        json.Bool(std::find(blocking.begin(), blocking.end(), *entry) != blocking.end());
        // Only FieldWindow objects get a "filter" key, so other window entries have no such key.
        if (const auto* field = dynamic_cast<const FieldWindow*>(&window)) {
            json.Key("filter");
            json.Bool(field->ShowsFilter());
        }
        json.Key("parts");
        std::vector<WindowPart> parts;
        // The window fills in the list of its own parts; the dump only writes them out.
        window.DescribeParts(manager, parts);
        json.BeginArray();
        for (const WindowPart& part : parts) {
            json.BeginObject();
            json.Key("name");
            WriteText(json, part.name);
            json.Key("label");
            WriteText(json, part.label);
            json.Key("rect");
            WriteRect(json, part.rect);
            json.EndObject();
        }
        json.EndArray();
        json.EndObject();
    }
    json.EndArray();
}

// The active land; null while it has no mesh.
void WriteLand(Application& app, JsonWriter& json)
{
    const LandScape& land = app.GetActiveLand();
    json.Key("land");
    if (land.TriangleCount() == 0) {
        json.Null();
        return;
    }
    json.BeginObject();
    json.Key("path");
    WriteText(json, land.Path());
    json.Key("cols");
    json.Int(land.Header().cols);
    json.Key("rows");
    json.Int(land.Header().rows);
    json.Key("cell");
    json.BeginArray();
    json.Float(land.Header().cellWidth);
    json.Float(land.Header().cellHeight);
    json.EndArray();
    json.Key("groups");
    json.BeginObject();
    // Each triangle group is written as its converted name with its triangle count.
    for (const auto& [name, group] : land.Groups()) {
        json.Key(Cp932ToUtf8(name));
        json.Int(group.triangles.Count());
    }
    json.EndObject();
    json.Key("objects");
    json.BeginObject();
    // The four object lists are counted through one table; the key order follows the table.
    const std::pair<const char*, const LandObjectList*> lists[] = {{"block", &land.BlockObjects()},
                                                                    {"glass", &land.GlassObjects()},
                                                                    {"bridge", &land.BridgeObjects()},
                                                                    {"other", &land.OtherObjects()}};
    for (const auto& [name, list] : lists) {
        json.Key(name);
        json.Int(list->Count());
    }
    json.EndObject();
    json.EndObject();
}

// The world map: the marker's house and position, the houses still to visit,
// the route lines shown, the zoom and the point the camera looks at.
void WriteWorld(Application& app, JsonWriter& json)
{
    const WorldMap& world = *GetWorldMap();
    json.Key("world");
    json.BeginObject();
    json.Key("house");
    WriteText(json, world.CurrentHouse());
    json.Key("moving");
    json.Bool(world.IsMoving());
    json.Key("queue");
    json.BeginArray();
    for (const std::string& house : world.MoveQueue())
        WriteText(json, house);
    json.EndArray();
    json.Key("marker");
    json.BeginArray();
    json.Float(world.MarkerPosition().x);
    json.Float(world.MarkerPosition().y);
    json.EndArray();
    json.Key("lines");
    json.BeginArray();
    for (const RouteLine& line : world.Lines()) {
        json.BeginArray();
        WriteText(json, line.first);
        WriteText(json, line.second);
        json.EndArray();
    }
    json.EndArray();
    json.Key("zoom");
    json.Float(world.Zoom());
    json.Key("camera");
    json.BeginArray();
    json.Float(app.GetDisplayObject().Target().x);
    json.Float(app.GetDisplayObject().Target().y);
    json.EndArray();
    // Where each shown house was last drawn, for pointing at it.
    json.Key("houses");
    json.BeginArray();
    // Houses with shown unset are left out, so only houses on screen get a rect.
    for (const auto& [name, house] : world.Houses()) {
        if (!house.shown)
            continue;
        json.BeginObject();
        json.Key("name");
        WriteText(json, name);
        json.Key("rect");
        WriteRect(json, house.screen);
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
}

void WriteStats(JsonWriter& json, const float (&stats)[MemberStatCount])
{
    // Names is in stat index order and has seven entries, so it must stay in step with
    // MemberStatCount.
    static const char* const Names[] = {"hp", "mp", "atc", "def", "mag", "spd", "mov"};
    json.BeginObject();
    for (int i = 0; i < MemberStatCount; ++i) {
        json.Key(Names[i]);
        json.Float(stats[i]);
    }
    json.EndObject();
}

void WriteSkills(JsonWriter& json, const SkillSet& skills)
{
    const SkillTable& table = GetApplication()->GetResources().Skills();
    json.BeginArray();
    for (int i = 0; i < skills.Count(); ++i) {
        // Each skill is written as [name, level, type]. If its id is not in the skill table, the
        // name and type are empty but the level is still written.
        const SkillSetEntry entry = skills.GetNth(i);
        const SkillRecord* record = table.Get(entry.id);
        json.BeginArray();
        WriteText(json, record ? record->name : "");
        json.Int(entry.level);
        WriteText(json, record ? record->type : "");
        json.EndArray();
    }
    json.EndArray();
}

// The unit's behaviour program: null without one; the filled trigger slots by name.
void WriteLogic(JsonWriter& json, const BattleUnit& unit)
{
    const Logic& program = unit.Program();
    if (!program.HasProgram()) {
        json.Null();
        return;
    }
    json.BeginObject();
    json.Key("program");
    WriteText(json, unit.ProgramName());
    json.Key("version");
    WriteText(json, program.Version().ToText());
    json.Key("once");
    json.Int(static_cast<int64_t>(program.OnceCount()));
    json.Key("job");
    json.Int(static_cast<int64_t>(program.JobCount()));
    json.Key("triggers");
    json.BeginArray();
    // Trigger slots are numbered from 1 to LogicTriggerCount inclusive, and only the slots that
    // are filled are listed.
    for (int slot = 1; slot <= LogicTriggerCount; ++slot) {
        if (program.HasTrigger(slot))
            WriteText(json, LogicTriggerName(slot));
    }
    json.EndArray();
    json.Key("engine");
    json.Bool(program.Script().HasEngine());
    json.EndObject();
}

void WriteUnitWeapon(JsonWriter& json, const SkillListEntry& entry)
{
    json.BeginObject();
    json.Key("item");
    json.Int(entry.itemId);
    json.Key("reach");
    json.Float(entry.reach);
    json.Key("close");
    json.Float(entry.closeRange);
    json.Key("effect");
    // effect only tells whether the weapon entry has a creator; the creator itself is not written.
    json.Bool(entry.creator != nullptr);
    json.EndObject();
}

// What the unit is doing: state, party mode, gauges, target, route and weapon.
void WriteUnitAction(JsonWriter& json, BattleUnit& unit)
{
    // These keys go into the unit's object, which WriteUnit opened, not into a nested object.
    const std::pair<const char*, int32_t> counts[] = {{"state", unit.ActionState()},
                                                      {"party_mode", unit.PatyMode()},
                                                      {"combo", unit.ComboCount()},
                                                      {"busy", unit.BusyCount()}};
    for (const auto& [key, value] : counts) {
        json.Key(key);
        json.Int(value);
    }
    json.Key("gauge");
    json.Float(unit.Gauge());
    json.Key("stagger");
    json.Float(unit.StaggerTime());
    json.Key("target");
    // The target is written by unit id, or as null when there is no cached target.
    if (const BattleUnit* target = unit.Targets().CachedTarget())
        json.Int(target->Id());
    else
        json.Null();
    const UnitMove& move = unit.Move();
    json.Key("route");
    json.BeginArray();
    // While walking, the target of the current leg comes first and the waypoints follow, so the
    // first point is where the unit is heading now.
    if (unit.ActionState() == StateWalk) {
        const Vec2 leg = move.Target();
        json.BeginArray();
        json.Float(leg.x);
        json.Float(leg.y);
        json.EndArray();
    }
    for (const Vec3& point : move.Waypoints()) {
        json.BeginArray();
        json.Float(point.x);
        json.Float(point.y);
        json.EndArray();
    }
    json.EndArray();
    json.Key("knock");
    json.Float(move.KnockLength());
    json.Key("hidden");
    json.Bool(move.IsHidden());
    json.Key("weapon");
    WriteUnitWeapon(json, unit.Weapons().List().Current());
    json.Key("specials_used");
    json.BeginArray();
    for (int32_t id : unit.UsedSpecials())
        json.Int(id);
    json.EndArray();
    json.Key("ai");
    json.BeginObject();
    json.Key("kind");
    json.Int(unit.AI().Kind());
    json.Key("next_decision");
    // The next decision time is narrowed to float for the dump.
    json.Float(static_cast<float>(unit.AI().NextDecisionTime()));
    json.EndObject();
}

void WritePoints(JsonWriter& json, const std::vector<Vec3>& points)
{
    json.BeginArray();
    for (const Vec3& point : points) {
        json.BeginArray();
        json.Float(point.x);
        json.Float(point.y);
        json.EndArray();
    }
    json.EndArray();
}

void WriteNumbers(JsonWriter& json, const DamageNumbers& numbers)
{
    json.BeginArray();
    for (const NumberEntry& entry : numbers.Entries()) {
        json.BeginObject();
        json.Key("value");
        json.Int(entry.Value());
        json.Key("row");
        json.Int(entry.row);
        json.Key("steps");
        json.Int(entry.stepsLeft);
        json.EndObject();
    }
    json.EndArray();
}

void WriteIcons(JsonWriter& json, const IconOverlayList& icons)
{
    json.BeginArray();
    for (const IconOverlayEntry& icon : icons.Entries()) {
        json.BeginObject();
        json.Key("plane");
        WriteText(json, icon.name);
        json.Key("steps");
        json.Int(icon.stepsLeft);
        json.EndObject();
    }
    json.EndArray();
}

// The frame the unit is drawn with: the name of its action and the time
// it was looked up at (the state timer, or the time a set pose was given).
// Null when the figure shows no frame of an action: without a character,
// or when the character gives its default frame for want of the action.
void WritePose(JsonWriter& json, const BattleUnit& unit)
{
    const CharaTime* frame = unit.Pose();
    // The character's default frame is found by comparing pointers; a pose that only shows it is
    // written as null.
    if (!frame || frame == &unit.Chara()->DefaultFrame()) {
        json.Null();
        return;
    }
    const UnitPose pose = unit.CurrentPose();
    json.BeginObject();
    json.Key("action");
    WriteText(json, unit.Chara()->Actions().at(pose.action).name);
    json.Key("time");
    json.Int(pose.time);
    json.EndObject();
}

void WriteUnit(JsonWriter& json, BattleUnit& unit, Display& display)
{
    json.BeginObject();
    json.Key("id");
    json.Int(unit.Id());
    json.Key("name");
    WriteText(json, unit.PersonName());
    json.Key("side");
    json.Int(unit.SideIndexValue());
    json.Key("party");
    if (unit.Paty())
        json.Int(unit.Paty()->Id());
    else
        json.Null();
    json.Key("leader");
    json.Bool(unit.IsLeader());
    json.Key("player");
    json.Bool(unit.IsPlayer());
    json.Key("x");
    json.Float(unit.Position().x);
    json.Key("y");
    json.Float(unit.Position().y);
    json.Key("z");
    json.Float(unit.Position().z);
    json.Key("facing");
    json.Float(unit.Facing());
    json.Key("pose");
    WritePose(json, unit);
    const UnitStats& stats = unit.Stats();
    json.Key("hp");
    // Current hp and mp sit at the top of the unit object, and their maximums are in "max". The
    // other current stats follow through the Current table, which maps each key to its stat index.
    json.Float(stats.now[StatHp]);
    json.Key("mp");
    json.Float(stats.now[StatMp]);
    json.Key("max");
    WriteStats(json, stats.max);
    static const std::pair<const char*, int> Current[] = {
        {"atc", StatAtc}, {"def", StatDef}, {"mag", StatMag}, {"spd", StatSpd}, {"mov", StatMov}};
    for (const auto& [name, index] : Current) {
        json.Key(name);
        json.Float(stats.now[index]);
    }
    json.Key("level");
    json.Int(unit.Record().level);
    json.Key("exp");
    json.Int(unit.Record().exp);
    json.Key("kill");
    json.Int(unit.Record().kill);
    json.Key("screen");
    // The screen rectangle is computed against the given display, so it depends on the camera at
    // the moment of the dump.
    const Rect screen = unit.ScreenRect(display);
    WriteRect(json, screen);
    json.Key("skills");
    WriteSkills(json, stats.skills);
    json.Key("logic");
    WriteLogic(json, unit);
    // The action fields join this unit object, between "logic" and its closing brace.
    WriteUnitAction(json, unit);
    json.EndObject();
}

void WriteBattleResult(JsonWriter& json, Battle& battle)
{
    const BattleResult& result = battle.Control().Result();
    json.BeginObject();
    json.Key("applied");
    json.Bool(result.Applied());
    json.Key("ko_rate");
    json.Float(result.KoRate());
    json.Key("medical_rate");
    json.Float(result.MedicalRate());
    json.Key("bonus");
    json.Int(result.Bonus());
    json.Key("combo");
    json.Int(result.LongestCombo());
    json.Key("items");
    json.BeginArray();
    for (int32_t item : result.Items())
        json.Int(item);
    json.EndArray();
    json.Key("ko_money");
    // The KO money and medical cost are computed from the battle passed in; they are not read from
    // stored values.
    json.Int(result.KoMoney(battle));
    json.Key("medical_cost");
    json.Int(result.MedicalCost(battle));
    json.EndObject();
}

void WriteBattleConfig(JsonWriter& json)
{
    const BattleConfig& config = BattleSettings();
    const BraveRates& brave = Brave();
    json.BeginObject();
    // Every setting is written as a float, so whole-number settings are cast. The three side money
    // keys read sides 0, 1 and 2.
    const std::pair<const char*, float> values[] = {
        {"maxlev", static_cast<float>(config.maxlev)},
        {"nextexp", static_cast<float>(config.nextexp)},
        {"combo", config.combo},
        {"soul", config.soul},
        {"skilllev", static_cast<float>(config.skilllev)},
        {"minscale", config.minscale},
        {"maxscale", config.maxscale},
        {"batin", config.batin},
        {"batkeep", config.batkeep},
        {"formation", config.formation},
        {"tactics", config.tactics},
        {"escape", config.escape},
        {"runmax", config.runmax},
        {"brave_up", brave.up},
        {"brave_down", brave.down},
        {"brave_dleader", brave.leaderDown},
        {"money_user", static_cast<float>(SideMoney(0))},
        {"money_enemy", static_cast<float>(SideMoney(1))},
        {"money_neutral", static_cast<float>(SideMoney(2))},
    };
    for (const auto& [name, value] : values) {
        json.Key(name);
        json.Float(value);
    }
    json.EndObject();
}

// Every waiting command with the number of its pending waits.
void WriteTriggers(Application&, JsonWriter& json)
{
    json.Key("triggers");
    json.BeginObject();
    // Each waiting command is keyed by its name and written with the number of waits it still has
    // pending.
    for (const auto& [name, command] : GetEventEngine()->Triggers()) {
        json.Key(name);
        json.Int(static_cast<int>(command->PendingCount()));
    }
    json.EndObject();
}

void WriteVec3(JsonWriter& json, const Vec3& point)
{
    json.BeginArray();
    json.Float(point.x);
    json.Float(point.y);
    json.Float(point.z);
    json.EndArray();
}

// The live effects oldest first, the registered names and the screen shake.
void WriteEffects(Application& app, JsonWriter& json)
{
    EffectManager& effects = app.GetEffects();
    json.Key("effects");
    json.BeginArray();
    for (const RefPtr<Effect>& effect : effects.Live()) {
        json.BeginObject();
        json.Key("name");
        WriteText(json, effect->Name());
        json.Key("owner");
        // An effect with no owner gets owner 0, not null.
        json.Int(effect->Owner() ? effect->Owner()->Id() : 0);
        json.Key("x");
        json.Float(effect->Position().x);
        json.Key("y");
        json.Float(effect->Position().y);
        json.Key("z");
        json.Float(effect->Position().z);
        json.Key("life");
        json.Int(effect->Life());
        json.Key("radius");
        json.Float(effect->Radius());
        json.Key("kind");
        WriteText(json, effect->Kind());
        json.Key("target");
        WriteVec3(json, effect->Target());
        json.EndObject();
    }
    json.EndArray();

    json.Key("registry");
    json.BeginObject();
    json.Key("names");
    json.BeginArray();
    for (const std::string& name : effects.Names())
        WriteText(json, name);
    json.EndArray();
    // Names registered by attack definitions of System/AttackObj.xml, with
    // their kind word, cost and follow-up.
    json.Key("defined");
    json.BeginArray();
    // The second pass over the same names keeps only those whose creator is an AttackKind with a
    // definition; all other names are skipped.
    for (const std::string& name : effects.Names()) {
        const auto* kind = dynamic_cast<const AttackKind*>(effects.FindCreator(name));
        if (!kind || !kind->Def())
            continue;
        const AttackDef& def = *kind->Def();
        json.BeginObject();
        json.Key("name");
        WriteText(json, name);
        json.Key("kind");
        WriteText(json, def.kindWord);
        json.Key("mp");
        json.Float(kind->MpCost());
        json.Key("follow_up");
        // An attack with no follow-up gets null, so the key is always present.
        if (def.Next())
            WriteText(json, def.Next()->name);
        else
            json.Null();
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();

    json.Key("display");
    json.BeginObject();
    json.Key("shake");
    json.Float(app.GetDisplayObject().GetShake());
    json.EndObject();
}

// The battle in modes 1 and 2; null otherwise.
void WriteBattle(Application& app, JsonWriter& json)
{
    json.Key("battle");
    // The battle object is fetched only in modes 1 and 2; in any other mode GetBattle is never
    // called.
    if (app.Mode() != 1 && app.Mode() != 2) {
        json.Null();
        return;
    }
    Battle& battle = *GetBattle();
    const BattleControl& control = battle.Control();
    json.BeginObject();
    json.Key("time");
    json.Float(static_cast<float>(battle.Time()));
    json.Key("paused");
    json.Bool(battle.IsPaused());
    json.Key("fast");
    json.Bool(control.IsFast());
    json.Key("stopped");
    json.Bool(control.IsStopped());
    json.Key("command_mode");
    json.Bool(control.IsCommandMode());
    json.Key("blackout");
    json.Bool(control.IsBlackout());
    json.Key("current");
    if (battle.Current())
        json.Int(battle.Current()->Id());
    else
        json.Null();
    json.Key("config");
    WriteBattleConfig(json);
    json.Key("control");
    json.BeginObject();
    json.Key("route");
    WritePoints(json, control.Route());
    json.Key("preview");
    WritePoints(json, control.Preview());
    json.EndObject();

    json.Key("sides");
    json.BeginArray();
    // Each side is written from its record; the map key is not written.
    for (const auto& [name, side] : battle.Sides()) {
        json.BeginObject();
        json.Key("name");
        WriteText(json, side.name);
        const std::pair<const char*, int32_t> counts[] = {{"index", side.index},     {"alive", side.alive},
                                                          {"joined", side.joined},   {"defeated", side.defeated},
                                                          {"earned", side.earned},   {"value", side.value}};
        for (const auto& [key, count] : counts) {
            json.Key(key);
            json.Int(count);
        }
        json.EndObject();
    }
    json.EndArray();

    json.Key("parties");
    json.BeginArray();
    // Parties list their leader and members by unit id; the full units follow under "units".
    for (const auto& [id, paty] : battle.Patys()) {
        json.BeginObject();
        json.Key("id");
        json.Int(id);
        json.Key("side");
        WriteText(json, paty->SideName());
        json.Key("mode");
        json.Int(paty->Mode());
        json.Key("tactics");
        json.Int(paty->Tactics());
        json.Key("brave");
        json.Float(paty->BraveValue());
        json.Key("escape");
        json.Float(paty->EscapeRatio());
        json.Key("leader");
        if (paty->Leader())
            json.Int(paty->Leader()->Id());
        else
            json.Null();
        json.Key("members");
        json.BeginArray();
        for (const RefPtr<BattleUnit>& member : paty->Members())
            json.Int(member->Id());
        json.EndArray();
        json.EndObject();
    }
    json.EndArray();

    json.Key("units");
    json.BeginArray();
    for (const RefPtr<BattleUnit>& unit : battle.Units())
        WriteUnit(json, *unit, app.GetDisplayObject());
    json.EndArray();

    json.Key("result");
    WriteBattleResult(json, battle);

    // WriteEffects adds its "effects", "registry" and "display" keys inside the battle object, so
    // they appear only while a battle is dumped.
    WriteEffects(app, json);
    json.Key("numbers");
    WriteNumbers(json, battle.Effects().Numbers());
    json.Key("icons");
    WriteIcons(json, battle.Effects().Icons());

    json.Key("markers");
    json.BeginArray();
    for (const IconOverlayEntry& marker : battle.Markers().Entries()) {
        json.BeginObject();
        json.Key("plane");
        WriteText(json, marker.name);
        json.Key("x");
        json.Float(marker.anchor.x);
        json.Key("y");
        json.Float(marker.anchor.y);
        json.Key("z");
        json.Float(marker.anchor.z);
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
}

using SectionWriter = void (*)(Application&, JsonWriter&);

// One writer a part of the game, in dump order.
constexpr SectionWriter Sections[] = {WriteRunState, WriteGameState, WriteLand, WriteWorld, WriteWindows, WriteBattle, WriteTriggers};

} // namespace

std::string DumpState(Application& app)
{
    JsonWriter json;
    json.BeginObject();
    // Each section adds keys to the one top-level object, and the key order of the dump follows
    // the Sections table.
    for (SectionWriter write : Sections)
        write(app, json);
    json.EndObject();
    // The top-level object is closed, so the returned text ends with a line break.
    return json.Text();
}

} // namespace vorn2
