#pragma once

// Effect tests: the fakes of a battle without a game, a null display,
// characters read from a folder and a fixture of a manager over them.

#include "EffectFakes.h"

#include "effects/EffectManager.h"
#include "effects/PhantomDash.h"
#include "graphics/PlaneSet.h"
#include "platform/DataPath.h"
#include "support/NullGraphics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vorn2::test {

// A new effect of the class, for tables of effect makers.
template <typename T>
RefPtr<Effect> MakeAs(EffectManager& manager)
{
    return RefPtr<Effect>(new T(manager));
}

// A 640 x 480 display on the null device, whose draws the device records.
class NullDisplay {
public:
    NullDisplay()
    {
        system = tests::UseNullSystem(d3d);
        if (d3d.Create() == S_OK && display.CreateDevice(d3d, nullptr) == S_OK) {
            device = system->LastDevice();
            display.Init(d3d.GetCaps(GfxDeviceKind::Hardware));
        }
    }

    D3DObject d3d;
    NullGfxSystem* system = nullptr;
    Display display;
    NullGfxDevice* device = nullptr;
};

// Every image is a small blank texture of the device.
class BlankImages : public PlaneSources {
public:
    explicit BlankImages(GfxDevice* device) : device(device) {}
    std::shared_ptr<GfxTexture> ImageTexture(const std::string&) override
    {
        std::shared_ptr<GfxTexture> texture;
        if (device)
            device->CreateTexture(32, 32, GfxFormat::Argb8888, GfxUsage::Texture, texture);
        return texture;
    }
    RefPtr<SharedPlaneSet> PlaneSetFile(const std::string&) override { return nullptr; }

private:
    GfxDevice* device;
};

// Characters read from a game folder on the null display, with the slots
// the cache would give them; the game folder is restored afterwards.
class CharaLoader {
public:
    CharaLoader() : savedFolder(GameFolder()) {}
    ~CharaLoader() { SetGameFolder(savedFolder); }
    CharaLoader(const CharaLoader&) = delete;
    CharaLoader& operator=(const CharaLoader&) = delete;

    RefPtr<CharaDef> Load(const std::filesystem::path& folder, const std::string& name)
    {
        SetGameFolder(folder);
        RefPtr<CharaDef> chara(new CharaDef(actionNames, images));
        EXPECT_EQ(chara->LoadByName(shown.device, name), S_OK) << name;
        chara->SetSlot(BlinkBitEffect::DashSlot, "attack");
        return chara;
    }
    // The sample game's fencer.
    RefPtr<CharaDef> Fencer() { return Load(std::filesystem::path(VORN2_SOURCE_DIR) / "game", "fencer"); }

    std::filesystem::path savedFolder;
    NullDisplay shown;
    BlankImages images{shown.device};
    NameRegistry actionNames;
};

// A battle, its units, the fake field and a manager over them.
class EffectFixture {
public:
    EffectFixture() { FieldUnit::ResetIdCounterForTests(); }

    PlacedUnit& Place(int side, const Vec3& at, float hp = 100.0f)
    {
        placed.push_back(RefPtr<PlacedUnit>(new PlacedUnit(battle, side, at, hp)));
        field.units.push_back(placed.back().Get());
        return *placed.back();
    }

    // A unit whose reach is the bare radius of the test.
    PlacedUnit& PlacePoint(int side, const Vec3& at)
    {
        PlacedUnit& unit = Place(side, at);
        unit.SetSize(0.0f);
        return unit;
    }

    // Ticks the effect alone until it ends; the number of steps it lived.
    static int RunToEnd(Effect& effect, int limit = 1000)
    {
        int steps = 1;
        while (effect.Tick() && steps < limit)
            ++steps;
        return steps;
    }

    // Ticks the effect alone until it ends: the steps (from 1) on which the
    // unit was hit; lastSteps is how many steps it lived.
    std::vector<int> StepsHitting(Effect& effect, int unitId, int limit = 1000)
    {
        std::vector<int> steps;
        int step = 0;
        bool alive = true;
        while (alive && step < limit) {
            ++step;
            const size_t before = field.hits.size();
            alive = effect.Tick();
            for (size_t i = before; i < field.hits.size(); ++i)
                if (field.hits[i].target == unitId)
                    steps.push_back(step);
        }
        lastSteps = step;
        return steps;
    }

    EffectBattleHost host;
    Battle battle{host};
    FakeEffectField field;
    EffectManager manager{field, "System/AttackObj.xml"};
    std::vector<RefPtr<PlacedUnit>> placed;
    int lastSteps = 0;
};

} // namespace vorn2::test
