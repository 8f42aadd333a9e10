#include "tools/harness/StateDump.h"

#include "app/Application.h"
#include "base/Text.h"
#include "state/GameData.h"
#include "tools/harness/JsonWriter.h"
#include "ui/BackgroundFilled.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace vorn2 {

namespace {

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
    for (const auto& [id, member] : members)
        WriteMember(json, id, member);
    json.EndArray();
}

void WriteRunState(Application& app, JsonWriter& json)
{
    json.Key("mode");
    json.Int(app.Mode());
    json.Key("game_time");
    json.Int(static_cast<int64_t>(app.Clock().Accumulated()));
}

void WriteGameState(Application&, JsonWriter& json)
{
    const GameData& game = *GetGameData();
    json.Key("money");
    json.Int(game.Money());
    json.Key("flags");
    WriteNames(json, game.DeclaredFlagsOn());
    json.Key("transient_flags");
    WriteNames(json, game.TransientFlagsOn());

    json.Key("variables");
    json.BeginObject();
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
        if (auto* filled = dynamic_cast<BackgroundFilled*>(&window))
            filled->WaitFilled();
        const char* kind = window.ClassName() ? window.ClassName() : "";
        json.BeginObject();
        json.Key("kind");
        WriteText(json, kind);
        json.Key("name");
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
        json.Bool(std::find(blocking.begin(), blocking.end(), *entry) != blocking.end());
        json.Key("parts");
        std::vector<WindowPart> parts;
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
    for (const auto& [name, group] : land.Groups()) {
        json.Key(Cp932ToUtf8(name));
        json.Int(group.triangles.Count());
    }
    json.EndObject();
    json.Key("objects");
    json.BeginObject();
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
// the route lines shown and the zoom.
void WriteWorld(Application&, JsonWriter& json)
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
    json.EndObject();
}

using SectionWriter = void (*)(Application&, JsonWriter&);

// One writer a part of the game, in dump order; the battle adds its own
// ("battle") here once it holds state of its own.
constexpr SectionWriter Sections[] = {WriteRunState, WriteGameState, WriteLand, WriteWorld, WriteWindows};

} // namespace

std::string DumpState(Application& app)
{
    JsonWriter json;
    json.BeginObject();
    for (SectionWriter write : Sections)
        write(app, json);
    json.EndObject();
    return json.Text();
}

} // namespace vorn2
