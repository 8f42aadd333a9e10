#pragma once

#include "base/Geometry.h"
#include "base/RefCounted.h"
#include "base/Result.h"
#include "graphics/CharaDef.h"
#include "graphics/PlaneSet.h"
#include "graphics/Quad.h"
#include "terrain/LandScape.h"

#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vorn2 {

class Display;
class PlaneSources;
class XmlNode;
struct MouseEvent;

// What the world map asks of the running game: the game clock, the place
// stored in the game data, the event engine's waiting commands, character
// definitions and the help popup. The defaults answer as a game without data
// or windows would.
class WorldMapHost {
public:
    virtual ~WorldMapHost() = default;

    // Game time in milliseconds.
    virtual double Now();
    virtual std::string StoredPlace();
    virtual void StorePlace(const std::string& name);
    virtual void UpdateTriggers();
    virtual bool FindCharaDef(const std::string& name, RefPtr<CharaDef>& definition);
    // The text below the title, as the window manager's help popup takes them.
    virtual void ShowHelpText(const std::string& text, const std::string& title, const Rect& area);

    static WorldMapHost& None();
};

// A place on the world map; shown once a route line reaches it.
struct House {
    std::string name;
    std::string type;
    std::string str;
    std::string help;
    Vec3 position;
    bool shown = false;
    // Where the billboard was last drawn, in client pixels.
    Rect screen;
    Quad quad;
};

struct RouteLine {
    std::string first;
    std::string second;
    Vec3 firstPosition;
    Vec3 secondPosition;
};

// The world-map mode: houses over the world land, route lines that scripts
// open between them and a marker that travels along the routes. Each arrival
// draws an encounter roll that scripts compare with their thresholds.
class WorldMap {
public:
    // The roll when no arrival roll is pending.
    static constexpr int NoRoll = 100;

    // The house planes' images come from the plane sources.
    explicit WorldMap(WorldMapHost* host = nullptr, PlaneSources* planeSources = nullptr);
    virtual ~WorldMap();
    WorldMap(const WorldMap&) = delete;
    WorldMap& operator=(const WorldMap&) = delete;

    void SetHost(WorldMapHost* value) { host = value ? value : &WorldMapHost::None(); }
    // The camera the world map steers; Load takes the display it is given.
    void SetCamera(Display* value) { camera = value; }

    // The element "World" of the system file.
    bool LoadConfig(const XmlNode& element);
    HRESULT Load(Display& display);
    // Houses of a house file; a later house of a name replaces an earlier one.
    HRESULT LoadHouses(std::string_view path);
    HRESULT LoadLand(const std::string& path);
    void Reset();
    bool OnModeChange(int mode);
    void Tick();
    HRESULT Draw(Display& display);
    bool OnMouse(Display& display, MouseEvent& event);

    bool AddLine(const std::string& first, const std::string& second);
    bool IsRollBelow(int n) const;
    bool ConsumeRoll();
    bool IsAt(std::string_view name) const { return currentHouse == name; }
    bool Stop();
    // Null: the place stored in the game data.
    bool SetLocation(const char* name);
    // Queues the route with the fewest lines from the current house.
    bool MoveTo(const char* name);
    bool IsMoving() const { return !moveQueue.empty(); }
    bool SetZoom(float value);
    bool SetMainSprite(const std::string& name);

    // A copy of the first shown house under the client point; an empty
    // record when there is none.
    House HouseAt(int x, int y) const;
    std::vector<std::string> Neighbours(const std::string& name) const;
    // Moves the marker toward the house by one step of dt; false on arrival
    // (and for a house that does not exist).
    bool StepToward(const std::string& name, double dt);

    LandScape& GetLand() { return land; }
    const std::string& LandPath() const { return landPath; }
    const std::string& CurrentHouse() const { return currentHouse; }
    const Vec3& MarkerPosition() const { return markerPosition; }
    float MarkerDirection() const { return markerDirection; }
    const std::deque<std::string>& MoveQueue() const { return moveQueue; }
    const std::map<std::string, House>& Houses() const { return houses; }
    const std::vector<RouteLine>& Lines() const { return lines; }
    float Zoom() const { return zoom; }
    float Speed() const { return speed; }
    float MovingZoom() const { return movingZoom; }
    float MinZoom() const { return minZoom; }
    float MaxZoom() const { return maxZoom; }
    float CharaScale() const { return charaScale; }
    const std::string& MainSpriteName() const { return mainSpriteName; }
    int Roll() const { return roll; }

private:
    bool FindHousePath(std::map<std::string, std::string>& parents, const std::string& from,
                       const std::string& to) const;
    void ParseHouse(const XmlNode& element);
    void StepZoom(float direction);

    LandScape land;
    std::string landPath;
    PlaneSet housePlanes;
    std::string markerSpriteName;
    std::string currentHouse;
    Vec3 markerPosition;
    int32_t markerTime = 0;
    float markerDirection = 1.0f;
    RefPtr<CharaDef> markerSprite;
    float charaScale = 1.0f;
    std::deque<std::string> moveQueue;
    std::map<std::string, House> houses;
    std::vector<RouteLine> lines;
    double lastTick = 0.0;
    std::string mainSpriteName = "roid";
    float speed = 0.2f;
    float movingZoom = 1.0f;
    float zoom = 1.0f;
    bool cameraFollow = true;
    int roll = NoRoll;
    float minZoom = 0.2f;
    float maxZoom = 0.5f;

    WorldMapHost* host;
    Display* camera = nullptr;
};

} // namespace vorn2
