/*
 * Runs the world map. Houses loaded from XML stand on the land at heights taken from it, commands
 * open route lines between them, and a marker walks along those lines. MoveTo finds the chain with
 * the fewest lines by breadth-first search and queues its houses. Each Tick steps the marker
 * toward the queue's front; on arrival it records the place and draws the arrival roll that House
 * triggers compare and consume. Draw sets each shown house's screen rect, which HouseAt and
 * OnMouse use for clicks and help. WorldMapHost supplies time, the stored place and sprites, with
 * a default that does nothing.
 */
#include "world/WorldMap.h"

#include "graphics/Canvas.h"
#include "graphics/Display.h"
#include "graphics/StateGuards.h"
#include "platform/MouseEvent.h"
#include "platform/Random.h"
#include "xml/XmlNode.h"
#include "xml/XmlNodeList.h"

#include <algorithm>
#include <cmath>

namespace vorn2 {

namespace {

// Ticks closer together than this, in the units of host->Now(), are skipped, and the gap keeps
// growing from the last accepted tick.
constexpr double MinTickGap = 20.0;
// A longer gap (the window was inactive) counts as one ordinary frame.
constexpr double MaxTickGap = 1000.0;
constexpr double CameraMoveTime = 500.0;
constexpr float ZoomWheelStep = 0.2f;
constexpr const char* RoutePlane = "line";
constexpr const char* NoParent = "_";

// A zero, negative or missing attribute keeps the fallback.
float PositiveOr(const XmlNode& element, const char* name, float fallback)
{
    const float value = element.GetAttrFloat(name);
    return value > 0.0f ? value : fallback;
}

} // namespace

double WorldMapHost::Now()
{
    return 0.0;
}

std::string WorldMapHost::StoredPlace()
{
    return {};
}

void WorldMapHost::StorePlace(const std::string&) {}

void WorldMapHost::UpdateTriggers() {}

bool WorldMapHost::FindCharaDef(const std::string&, RefPtr<CharaDef>& definition)
{
    definition = nullptr;
    return false;
}

void WorldMapHost::ShowHelpText(const std::string&, const std::string&, const Rect&) {}

WorldMapHost& WorldMapHost::None()
{
    // One shared host that does nothing stands in whenever WorldMap is given none.
    static WorldMapHost none;
    return none;
}

WorldMap::WorldMap(WorldMapHost* host, PlaneSources* planeSources)
    : housePlanes(planeSources), host(host ? host : &WorldMapHost::None())
{
}

WorldMap::~WorldMap() = default;

bool WorldMap::LoadConfig(const XmlNode& element)
{
    const float configuredSpeed = element.GetAttrFloat("speed");
    // Speed is configured per thousand time units: speed="120" gives 0.12 per unit, which
    // StepToward multiplies by the tick gap.
    if (configuredSpeed > 0.0f)
        speed = configuredSpeed * 0.001f;
    movingZoom = PositiveOr(element, "movingzoom", movingZoom);
    maxZoom = PositiveOr(element, "maxzoom", maxZoom);
    minZoom = PositiveOr(element, "minzoom", minZoom);
    // charaScale falls back to 1 rather than its earlier value, so each config sets it anew.
    charaScale = PositiveOr(element, "charascale", 1.0f);
    const std::string main = element.GetAttr("main");
    if (!main.empty())
        mainSpriteName = main;
    return true;
}

HRESULT WorldMap::Load(Display& display)
{
    // Order matters. Reset clears lines and the queue, and the house textures must exist before
    // ParseHouse builds quads. LoadHouses sets landPath, and the land must be initialized before
    // LoadLand, which recomputes the heights ParseHouse read.
    camera = &display;
    Reset();
    HRESULT result = housePlanes.LoadFile(display.Device(), "System/HouseTexture.xml", false);
    if (FAILED(result))
        return result;
    if (FAILED(result = LoadHouses("Data/AllHouse.xml")))
        return result;
    if (FAILED(result = land.Init(display.Device())))
        return result;
    return LoadLand(landPath);
}

HRESULT WorldMap::LoadHouses(std::string_view path)
{
    XmlNode root;
    HRESULT result = root.Load(path);
    if (FAILED(result))
        return result;
    landPath = root.GetAttr("worldpath");
    XmlNodeList elements;
    // A failed House selection still returns S_OK, leaving the map with no houses.
    if (SUCCEEDED(elements.Select(root, "House"))) {
        for (int i = 0; i < elements.Count(); ++i)
            ParseHouse(elements.Item(i));
    }
    return S_OK;
}

void WorldMap::ParseHouse(const XmlNode& element)
{
    House house;
    house.name = element.GetAttr("name");
    // Unnamed houses are dropped, and a later house with the same name replaces the earlier one.
    // Without a texture plane of the house's type, the quad stays unbuilt.
    if (house.name.empty())
        return;
    house.type = element.GetAttr("type");
    house.str = element.GetAttr("str");
    house.help = element.GetAttr("help");
    house.position.x = element.GetAttrFloat("x");
    house.position.y = element.GetAttrFloat("y");
    house.position.z = land.HeightAt(house.position.x, house.position.y);
    TexPlane plane;
    housePlanes.Find(plane, house.type);
    if (plane.texture) {
        Texture texture;
        texture.Attach(plane.texture);
        house.quad.Build(plane, texture);
    }
    houses[house.name] = std::move(house);
}

HRESULT WorldMap::LoadLand(const std::string& path)
{
    HRESULT result = land.Load(path.c_str());
    // On failure, landPath and the house heights stay as they were.
    if (FAILED(result))
        return result;
    landPath = path;
    for (auto& [name, house] : houses)
        house.position.z = land.HeightAt(house.position.x, house.position.y);
    return result;
}

void WorldMap::Reset()
{
    roll = NoRoll;
    lastTick = host->Now();
    lines.clear();
    moveQueue.clear();
    for (auto& [name, house] : houses)
        house.shown = false;
}

bool WorldMap::OnModeChange(int mode)
{
    // Only mode 0 is handled. The camera targets the marker's position as it was before the marker
    // snaps to the current house's position below.
    if (mode != 0)
        return false;
    if (camera)
        camera->SetTarget(markerPosition.x, markerPosition.y, 0.0f);
    land.ClearObjects();
    auto house = houses.find(currentHouse);
    if (house != houses.end())
        markerPosition = house->second.position;
    return true;
}

bool WorldMap::AddLine(const std::string& first, const std::string& second)
{
    // A line needs two different known houses, and both become shown. The positions are copied
    // into the line, so LoadLand's height updates do not reach existing lines. The same pair can
    // be added more than once.
    if (first == second)
        return false;
    auto a = houses.find(first);
    auto b = houses.find(second);
    if (a == houses.end() || b == houses.end())
        return false;
    a->second.shown = true;
    b->second.shown = true;
    lines.push_back({first, second, a->second.position, b->second.position});
    return true;
}

bool WorldMap::IsRollBelow(int n) const
{
    // A non-negative limit compares the roll directly, so the consumed value NoRoll passes only
    // limits above it. A negative limit asks for any unconsumed roll while the marker stands
    // still.
    if (n >= 0)
        return roll < n;
    return roll < NoRoll && moveQueue.empty();
}

bool WorldMap::ConsumeRoll()
{
    roll = NoRoll;
    return true;
}

bool WorldMap::Stop()
{
    // The roll is dropped even when nothing is queued, and the result tells only whether a move
    // was cancelled. The marker stays where it is, and currentHouse keeps the last house reached.
    roll = NoRoll;
    if (moveQueue.empty())
        return false;
    moveQueue.clear();
    return true;
}

bool WorldMap::SetLocation(const char* name)
{
    // Null means the host's stored place. The marker jumps there facing direction 1, its animation
    // time restarts, and the place is stored back.
    const std::string place = name ? std::string(name) : host->StoredPlace();
    auto house = houses.find(place);
    if (house == houses.end())
        return false;
    currentHouse = place;
    markerTime = 0;
    markerDirection = 1.0f;
    markerPosition = house->second.position;
    host->StorePlace(place);
    return true;
}

std::vector<std::string> WorldMap::Neighbours(const std::string& name) const
{
    std::vector<std::string> result;
    for (const RouteLine& line : lines) {
        if (line.first == name)
            result.push_back(line.second);
        else if (line.second == name)
            result.push_back(line.first);
    }
    return result;
}

bool WorldMap::FindHousePath(std::map<std::string, std::string>& parents, const std::string& from,
                             const std::string& to) const
{
    // Breadth-first search over the route lines: parents maps each reached house to the one it was
    // reached from, and the start maps to "_". Stopping at the first reach of the target gives the
    // fewest lines, not the shortest distance.
    parents = {{from, NoParent}};
    std::vector<std::string> frontier{from};
    while (!frontier.empty()) {
        std::vector<std::string> next;
        for (const std::string& house : frontier) {
            for (const std::string& neighbour : Neighbours(house)) {
                if (parents.count(neighbour))
                    continue;
                parents[neighbour] = house;
                if (neighbour == to)
                    return true;
                next.push_back(neighbour);
            }
        }
        frontier = std::move(next);
    }
    return false;
}

bool WorldMap::MoveTo(const char* name)
{
    if (!name || !moveQueue.empty())
        return false;
    const std::string target = name;
    if (target == currentHouse)
        return false;
    std::map<std::string, std::string> parents;
    if (!FindHousePath(parents, currentHouse, target))
        return false;
    // The path is walked back from the target through parents and pushed to the front, so the
    // queue runs from the first house after the current one to the target: with lines A-B and B-C,
    // moving from A to C queues B, then C.
    for (std::string house = target; house != currentHouse; house = parents[house])
        moveQueue.push_front(house);
    return true;
}

bool WorldMap::SetZoom(float value)
{
    // Written as !(value > 0) so that NaN is refused too; the new zoom applies at once, with time
    // 0.
    if (!(value > 0.0f))
        return false;
    zoom = value;
    if (camera)
        camera->ZoomTo(zoom, 0.0);
    return true;
}

bool WorldMap::SetMainSprite(const std::string& name)
{
    if (name == markerSpriteName)
        return false;
    RefPtr<CharaDef> definition;
    if (!host->FindCharaDef(name, definition) || !definition)
        return false;
    markerSpriteName = name;
    markerSprite = definition;
    return true;
}

House WorldMap::HouseAt(int x, int y) const
{
    // The rects come from the last Draw, with right and bottom exclusive. A House with an empty
    // name means no shown house is there.
    for (const auto& [name, house] : houses) {
        const Rect& r = house.screen;
        if (house.shown && r.left <= x && x < r.right && r.top <= y && y < r.bottom)
            return house;
    }
    return {};
}

bool WorldMap::StepToward(const std::string& name, double dt)
{
    // An unknown name returns false, which Tick treats as arrival. Otherwise the result is true
    // while under way, and the marker lands exactly on the house once the step reaches it: speed
    // 0.1 and dt 20 give a step of 2, so a house 3 away takes two ticks.
    auto house = houses.find(name);
    if (house == houses.end())
        return false;
    const Vec3 d = house->second.position - markerPosition;
    markerDirection = d.Angle();
    const float step = speed * static_cast<float>(dt);
    const float length = d.Length();
    if (length <= step) {
        markerPosition = house->second.position;
        return false;
    }
    markerPosition = markerPosition + d * (step / length);
    return true;
}

void WorldMap::Tick()
{
    const double now = host->Now();
    double dt = now - lastTick;
    if (dt < MinTickGap)
        return;
    lastTick = now;
    if (dt > MaxTickGap)
        dt = MinTickGap;
    // The animation time advances by the gap actually counted.
    markerTime += static_cast<int32_t>(dt);

    const Vec3 before = markerPosition;
    // On arrival at the queue's front, the place is stored and a roll from 0 to 99 is drawn. At
    // the last house, the camera zooms back and the roll is divided by 9, to 0 to 11. With rnd 5,
    // a House trigger thus passes for rolls 0 to 4 at a stop on the way, but for rolls 0 to 44 at
    // the destination.
    if (!moveQueue.empty() && !StepToward(moveQueue.front(), dt)) {
        currentHouse = moveQueue.front();
        host->StorePlace(currentHouse);
        moveQueue.pop_front();
        roll = Random() % 100;
        if (moveQueue.empty()) {
            if (camera)
                camera->ZoomTo(zoom, CameraMoveTime);
            roll /= 9;
        }
    }
    // Triggers are updated after the roll is drawn.
    host->UpdateTriggers();
    // While following, the camera shifts by the marker's movement in this tick; a right-button
    // drag turns following off.
    if (cameraFollow && camera)
        camera->MoveTarget(markerPosition.x - before.x, markerPosition.y - before.y, 0.0f);
}

HRESULT WorldMap::Draw(Display& display)
{
    GfxDevice* device = display.Device();
    if (!device)
        return E_POINTER;
    HRESULT result = land.Draw(display);
    if (FAILED(result))
        return result;
    land.DrawObjects(display);
    {
        TextureStageGuard addressU(*device, 0, GfxStageState::AddressU);
        TextureStageGuard addressV(*device, 0, GfxStageState::AddressV);
        addressU.Set(GfxAddressBorder);
        addressV.Set(GfxAddressBorder);
        MaterialStateGuard states(*device, GfxRenderState::ZEnable);
        device->SetMaterial(display.BillboardMaterial());
        states.state.Set(0);

        TexPlane routePlane;
        housePlanes.Find(routePlane, RoutePlane);
        // One unit long, so that stretching makes it span the line.
        Quad route;
        if (route.BuildUnitHeight(routePlane, routePlane.texture)) {
            for (const RouteLine& line : lines)
                route.DrawBetween(device, line.firstPosition, line.secondPosition);
        }
        // Screen rects are rebuilt every frame from the quad's corners 0 and 2, taken as top-left
        // and bottom-right, so HouseAt hits what was last drawn.
        for (auto& [name, house] : houses) {
            if (!house.shown)
                continue;
            const Vec3 topLeft = display.WorldToScreenOffset(
                {house.quad.corners[0].x, house.quad.corners[0].y, house.quad.corners[0].z}, house.position);
            const Vec3 bottomRight = display.WorldToScreenOffset(
                {house.quad.corners[2].x, house.quad.corners[2].y, house.quad.corners[2].z}, house.position);
            house.screen = {static_cast<int>(topLeft.x), static_cast<int>(topLeft.y),
                            static_cast<int>(bottomRight.x), static_cast<int>(bottomRight.y)};
            display.DrawBillboard(house.quad, house.position);
        }
    }
    // The marker sprite is looked up on first draw from mainSpriteName; if none is found, the
    // marker is not drawn.
    if (!markerSprite && !SetMainSprite(mainSpriteName))
        return S_OK;
    const Vec3 marker = display.WorldToScreen(markerPosition);
    Canvas canvas;
    if (SUCCEEDED(canvas.BeginBackBuffer(device))) {
        canvas.DrawCharaAction(markerSprite.Get(), marker.x, marker.y, "move", markerDirection,
                               static_cast<uint32_t>(markerTime), nullptr, charaScale);
        canvas.End();
    }
    return S_OK;
}

void WorldMap::StepZoom(float direction)
{
    // Each wheel notch moves the zoom by a fifth of its range: with min 1 and max 3 a notch is
    // 0.4, and the result is clamped to the range.
    zoom = std::clamp(zoom + direction * (maxZoom - minZoom) * ZoomWheelStep, minZoom, maxZoom);
    if (camera)
        camera->ZoomTo(zoom, CameraMoveTime);
}

bool WorldMap::OnMouse(Display& display, MouseEvent& event)
{
    const House house = HouseAt(event.x, event.y);
    switch (event.type) {
    // A left press on a shown house with a route starts the move, then recentres and zooms the
    // camera and makes it follow. Events not handled here go to the land.
    case MouseEventType::LeftDown:
        if (!house.name.empty() && MoveTo(house.name.c_str())) {
            display.MoveTo({markerPosition.x, markerPosition.y, 0.0f}, CameraMoveTime);
            display.ZoomTo(movingZoom, CameraMoveTime);
            cameraFollow = true;
            return true;
        }
        break;
    case MouseEventType::Move:
        if (event.dragging && event.dragStartType == MouseEventType::RightDown)
            cameraFollow = false;
        else if (!house.name.empty())
            host->ShowHelpText(house.str, house.help, house.screen); // help names the house, str tells of it
        break;
    case MouseEventType::WheelUp:
        StepZoom(1.0f);
        return true;
    case MouseEventType::WheelDown:
        StepZoom(-1.0f);
        return true;
    default:
        break;
    }
    return land.OnMouse(display, event);
}

} // namespace vorn2
