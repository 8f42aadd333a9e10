#pragma once

// The battle: its configuration, the fixed 20 ms step, pause and fast, the
// land, the parties and units on it, and drawing and input of the field.

#include "base/Geometry.h"
#include "base/Result.h"
#include "battle/ArmyFormation.h"
#include "battle/BattleControl.h"
#include "battle/BattleQueries.h"
#include "battle/BattleSides.h"
#include "battle/DamageNumbers.h"
#include "battle/BattleUnit.h"
#include "battle/EffectSystem.h"
#include "battle/logic/LogicCache.h"
#include "events/SlashBattle.h"
#include "graphics/Quad.h"
#include "terrain/BattleLand.h"
#include "ui/WindowHost.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace vorn2 {

class BattleHost;
class GameData;
class Canvas;
class Display;
class XmlNode;
struct MouseEvent;

// Process-wide values of the Battle element of System/System.xml.
struct BattleConfig {
    int maxlev = 99;
    int nextexp = 50;
    float combo = 0.01f;
    float soul = 1.0f;
    int skilllev = 4;
    float minscale = 0.5f;
    float maxscale = 2.0f;
    float batin = 256.0f;
    float batkeep = 308.0f;
    float formation = 48.0f;
    float tactics = 170.0f;
    float escape = 128.0f;
    float runmax = 256.0f;
};
const BattleConfig& BattleSettings();

class Battle : public BattleQuery, public BattleService, public SlashBattle {
public:
    static constexpr double StepMilliseconds = 20.0;
    // How far from the walk rectangle's edge a place must keep to be passable.
    static constexpr float EdgeRadius = 48.0f;
    static constexpr double FastStepMilliseconds = 5.0;
    static constexpr double MaxBacklog = 500.0;

    explicit Battle(BattleHost& host);
    ~Battle() override;

    void SetEffects(EffectSystem* system) { effects = system ? system : &noEffects; }
    bool LoadConfig(const XmlNode& element);
    HRESULT Init(Display& display);
    void Clear() override;
    bool SetMode(int mode);
    HRESULT Update();
    HRESULT Draw(Display& display, MouseEvent& mouse);
    bool OnKey(int key, bool repeat);
    bool OnMouseEvent(Display& display, MouseEvent& event);

    RefPtr<BattlePaty> AddPaty(const XmlNode& element) override;
    bool SetCurrent(BattleUnit* unit) override;
    int WithdrawSide(int sideIndex);
    Vec3 FindFreeSpot(int side, float radius);
    Vec3 RandomLandPoint(float radius);
    BattleUnit* UnitAtScreen(Display& display, int x, int y) const;
    bool LookAtUnit(BattleUnit* unit);
    bool ZoomToUnit(BattleUnit* unit, double duration);
    void RemoveFinishedUnits();
    // The shared shadow quad, lying on the ground at the point, drawn
    // without depth test so the ground never hides it.
    HRESULT DrawShadow(Display& display, const Vec3& at);

    // While set the battle draws a black screen; Clear drops it.
    bool SetBlackout();
    // A fixed marker drawn with the system plane at the point.
    bool AddMarker(const std::string& plane, const Vec3& point);

    BattleLand& GetBattleLand() { return land; }
    BattleControl& Control() { return control; }
    const BattleControl& Control() const { return control; }
    BattleHost& Host() { return host; }
    const ArmyFormation& Formations() const { return formations; }
    // Places the player's saved parties by the formation of that name (the
    // first by name for an unknown one) around the element's position.
    void PlacePlayerPatys(const std::string& name, const XmlNode& element);
    // Pays the result into the game once per battle.
    bool ApplyResult(GameData& game);
    EffectSystem& Effects() { return *effects; }
    // The behaviour programs, compiled once for the whole run.
    LogicCache& Logics();
    StatTables Tables() const;
    double Time() const { return battleTime; }
    bool IsPaused() const { return pauseCounter.load() > 0; }
    bool IsCommandPossible() const { return Current() != nullptr; }

    // The window service.
    std::atomic<int32_t>* PauseCounter() override { return &pauseCounter; }
    RefPtr<WindowUnit> UnitById(int id) override;
    bool OnMouse(MouseEvent& event) override;
    bool EditedLandType(float x, float y, int& number, std::string& name) override;
    void CollectMapUnits(std::vector<MapUnit>& marks) override;
    RefPtr<WindowUnit> UnitByName(const std::string& name) override;
    bool UnitHeadOnScreen(WindowUnit& unit, int& sx, int& sy) override;
    bool UnitFocusPoint(WindowUnit& unit, Vec3& point) override;
    double BattleTime() override { return battleTime; }
    bool LoadResult(const XmlNode& element) override;
    BattleResultValues Result() override;
    RefPtr<WindowUnit> CurrentUnit() override;
    bool SetCurrent(WindowUnit* unit) override;
    bool LookAtUnit(WindowUnit* unit) override;
    bool PatyMembers(int patyId, std::vector<RefPtr<WindowUnit>>& members) override;
    BattleControlState ControlState() override;
    bool ToggleCommandMode() override { return control.ToggleCommandMode(); }
    bool ToggleStop() override { return control.ToggleStop(); }
    bool ToggleFast() override { return control.ToggleFast(); }

    // The slash queries.
    bool SelectedUnitName(std::string& name) override;
    bool UnitPlacement(std::string_view name, float& x, float& y, float& facing) override;
    bool UnitMember(std::string_view name, MemberRecord& record) override;
    bool UnitSkillLevel(std::string_view name, std::string_view skill, int& level) override;
    bool ResultValue(std::string_view word, Value& value) override;
    bool SideCount(std::string_view side, std::string_view which, int& count) override;

    const IconOverlayList& Markers() const { return markers; }

protected:
    void AnnouncePlayerPaty(int patyId) override;
    RefPtr<BattleUnit> MakeUnit() override;

private:
    // One step of 20 ms battle time; false when a clear stopped it.
    bool Step();
    void DrawUnits(Display& display);
    HRESULT DrawHpBars(Display& display, Canvas& canvas);
    // Made from the "shadow" system plane at first use.
    const Quad& GetShadow();

    BattleHost& host;
    std::atomic<int32_t> pauseCounter{0};
    NullEffectSystem noEffects;
    EffectSystem* effects = &noEffects;
    IconOverlayList markers;
    LogicCache logics;
    BattleLand land;
    BattleControl control{*this};
    ArmyFormation formations;
    Display* display = nullptr;
    double lastStepTime = 0.0;
    double battleTime = 0.0;
    Quad shadow;
    bool shadowMade = false;
};

} // namespace vorn2
