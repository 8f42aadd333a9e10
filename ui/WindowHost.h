#pragma once

#include "base/Geometry.h"
#include "base/RefCounted.h"
#include "graphics/Plane.h"
#include "roster/SkillSet.h"
#include "ui/LandView.h"
#include "ui/StatusValues.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorn2 {

struct CharaTime;
class Display;
class EventEngine;
class GameData;
class GfxDevice;
class ItemManager;
class ItemTable;
class PlaneSources;
class Quad;
class SkillTable;
class XmlNode;
struct MouseEvent;

// The reward values of a battle as the result window shows them.
struct BattleResultValues {
    int32_t medical = 0;
    int32_t ko = 0;
    int32_t bonus = 0;
    int32_t combo = 0;
    std::vector<int32_t> items;
};

// What windows show of a battle unit; the battle's units implement it.
class WindowUnit : public RefCounted {
public:
    virtual int Id() const = 0;
    // The person name as the member record holds it (CP932).
    virtual std::string PersonName() const = 0;
    // Grows whenever something the windows show of the unit changes.
    virtual uint32_t ChangeCount() const = 0;

    virtual float Hp() const { return 0.0f; }
    virtual float Mp() const { return 0.0f; }
    virtual float MaxHp() const { return 0.0f; }
    virtual float MaxMp() const { return 0.0f; }
    // The HP at or below which the unit retreats.
    virtual float EscapeHp() const { return 0.0f; }
    // Alive with an attack skill not used as a special in this battle.
    virtual bool HasSpecial() const { return false; }
    virtual int Level() const { return 0; }
    // The skills of kind "a" in the order of their map; a zero entry out of range.
    virtual int AttackSkillCount() const { return 0; }
    virtual SkillSetEntry AttackSkill(int) const { return SkillSetEntry(); }
    // The attack skills used as specials in this battle.
    virtual int UsedSpecialCount() const { return 0; }
    virtual bool IsSpecialUsed(int32_t) const { return false; }
    // The unit's own stats; false for a unit without them.
    virtual bool Status(StatusValues&) const { return false; }
    // Starts the attack skill as a special; false when it cannot (used, dead, busy).
    virtual bool UseSpecial(int32_t) { return false; }
    // The frame the unit shows now; null without a figure.
    virtual const CharaTime* Pose() const { return nullptr; }
    // The picture the frame's weapon part shows; false when there is none.
    virtual bool GetWeaponImage(Quad&) const { return false; }
};

// The player's switches on a running battle as the command bar shows them.
struct BattleControlState {
    bool commandMode = false;
    bool fast = false;
    bool stopped = false;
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
    // Every unit of the battle for the land map; none without a battle.
    virtual void CollectMapUnits(std::vector<MapUnit>& units) { units.clear(); }
    // The first unit on the field with that member name; null without one.
    virtual RefPtr<WindowUnit> UnitByName(const std::string& name) = 0;
    // Where a balloon over the unit hangs: its head point on the screen.
    virtual bool UnitHeadOnScreen(WindowUnit& unit, int& sx, int& sy) = 0;
    // The point a balloon turns the camera to (the unit's position less its
    // height); false outside battle mode.
    virtual bool UnitFocusPoint(WindowUnit& unit, Vec3& point) = 0;
    // Battle time in milliseconds; it stands still while paused.
    virtual double BattleTime() = 0;
    // Reads the rewards of a Result element into the battle's result record.
    virtual bool LoadResult(const XmlNode& element) = 0;
    virtual BattleResultValues Result() = 0;

    // The unit the player selected; null without one.
    virtual RefPtr<WindowUnit> CurrentUnit() { return nullptr; }
    // Selects a unit of the battle; false for another or no unit.
    virtual bool SetCurrent(WindowUnit*) { return false; }
    // Turns the camera to a unit of the battle.
    virtual bool LookAtUnit(WindowUnit*) { return false; }
    // The members of the party with that id in member order; false for an unknown id.
    virtual bool PatyMembers(int, std::vector<RefPtr<WindowUnit>>& units)
    {
        units.clear();
        return false;
    }
    virtual BattleControlState ControlState() { return BattleControlState(); }
    // Each gives the state after the switch; command mode is refused without a current unit.
    virtual bool ToggleCommandMode() { return false; }
    virtual bool ToggleStop() { return false; }
    virtual bool ToggleFast() { return false; }
};

// What windows need of the world map.
class WorldMapService {
public:
    virtual ~WorldMapService() = default;
    // Mouse input that no window took, in world-map mode.
    virtual bool OnMouse(MouseEvent& event) = 0;
    // Whether the marker still has moves queued.
    virtual bool IsTravelling() { return false; }
};

// The answers while no battle exists.
class NoBattle : public BattleService {
public:
    std::atomic<int32_t>* PauseCounter() override { return nullptr; }
    RefPtr<WindowUnit> UnitById(int) override { return nullptr; }
    bool OnMouse(MouseEvent&) override { return false; }
    bool EditedLandType(float, float, int&, std::string&) override { return false; }
    RefPtr<WindowUnit> UnitByName(const std::string&) override { return nullptr; }
    bool UnitHeadOnScreen(WindowUnit&, int&, int&) override { return false; }
    bool UnitFocusPoint(WindowUnit&, Vec3&) override { return false; }
    double BattleTime() override { return 0.0; }
    bool LoadResult(const XmlNode&) override { return true; }
    BattleResultValues Result() override { return BattleResultValues(); }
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
    // Posts a right double-click so that the top window closes on the next
    // message pass; false when it could not be posted.
    virtual bool PostCloseWindow() = 0;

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
    // The camera and the scene device; null before the display exists.
    virtual Display* Camera() { return nullptr; }
    // The land of the current mode; null when there is none.
    virtual LandView* ActiveLand() { return nullptr; }

    // A face picture "set/face" of the face library; empty when unknown.
    virtual TexRect FindFace(const std::string& name) = 0;
    // An image file of the image cache; empty when it does not load.
    virtual TexRect FindImage(const std::string& path) = 0;
    // The camera of the mode's view: focus pushes nest, each pop returns to
    // the target saved by its push.
    virtual void PushCameraFocus(const Vec3& point, double milliseconds) = 0;
    virtual void PopCameraFocus(double milliseconds) = 0;
    // A position "x/y/z" on the active land (the battle's in every mode but
    // the world map), z above the ground there.
    virtual Vec3 ParseLandPosition(const std::string& text) = 0;
    // The text of a system message key (help of the party screens); empty when unknown.
    virtual std::string SystemMessage(std::string_view) { return std::string(); }
};

} // namespace vorn2
