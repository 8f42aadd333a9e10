#pragma once

#include "base/RefCounted.h"
#include "graphics/Plane.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorn2 {

class EventEngine;
class GameData;
class GfxDevice;
class ItemManager;
class ItemTable;
class PlaneSources;
class SkillTable;
struct MouseEvent;

// What windows show of a battle unit; the battle's units implement it.
class WindowUnit : public RefCounted {
public:
    virtual int Id() const = 0;
    // The person name as the member record holds it (CP932).
    virtual std::string PersonName() const = 0;
    // Grows whenever something the windows show of the unit changes.
    virtual uint32_t ChangeCount() const = 0;
};

// What windows need of the battle.
class BattleService {
public:
    virtual ~BattleService() = default;
    // The counter that stands the battle still while above 0; null without a battle.
    virtual std::atomic<int32_t>* PauseCounter() = 0;
    // Null when there is no such unit.
    virtual RefPtr<WindowUnit> UnitById(int id) = 0;
    // Mouse input that no window took, in battle mode.
    virtual bool OnMouse(MouseEvent& event) = 0;
    // While the land editor runs: the land type number and name under the
    // ground point; false otherwise.
    virtual bool EditedLandType(float x, float y, int& number, std::string& name) = 0;
};

// What windows need of the world map.
class WorldMapService {
public:
    virtual ~WorldMapService() = default;
    // Mouse input that no window took, in world-map mode.
    virtual bool OnMouse(MouseEvent& event) = 0;
};

// The answers while no battle exists.
class NoBattle : public BattleService {
public:
    std::atomic<int32_t>* PauseCounter() override { return nullptr; }
    RefPtr<WindowUnit> UnitById(int) override { return nullptr; }
    bool OnMouse(MouseEvent&) override { return false; }
    bool EditedLandType(float, float, int&, std::string&) override { return false; }
};

class NoWorldMap : public WorldMapService {
public:
    bool OnMouse(MouseEvent&) override { return false; }
};

// The rest of the game as the windows see it; the application implements it
// over its subsystems and hands it to the window manager, tests give a fake.
class WindowHost {
public:
    virtual ~WindowHost() = default;

    // The display's device; null before it exists.
    virtual GfxDevice* Device() = 0;
    // The back buffer's size in pixels.
    virtual void ScreenSize(int& width, int& height) = 0;
    // Game time in milliseconds.
    virtual double Now() = 0;
    // The application's mouse record: cursor and ground point under it.
    virtual const MouseEvent& Mouse() = 0;
    virtual void PlaySound(std::string_view name) = 0;
    // Makes a None mouse event reach the windows on the next pass.
    virtual bool PostInputRefresh() = 0;

    virtual EventEngine& Events() = 0;
    virtual GameData& Game() = 0;
    virtual const ItemTable& Items() = 0;
    // The shop's goods and the item rules (stock rows, equipment choice).
    virtual const ItemManager& ItemRules() = 0;
    virtual const SkillTable& Skills() = 0;
    // Where plane files find their images (the message balloon planes).
    virtual PlaneSources& PlaneFiles() = 0;
    // A plane of System/SystemPlane.xml; empty without texture when absent.
    virtual TexRect FindSystemPlane(std::string_view name) = 0;
    virtual BattleService& Battle() = 0;
    virtual WorldMapService& WorldMap() = 0;
};

} // namespace vorn2
