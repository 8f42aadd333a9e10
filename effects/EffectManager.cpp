// The effect manager: the live list, the registry and the spawns.

#include "effects/EffectManager.h"

#include "battle/BattleUnit.h"
#include "effects/AttackDefs.h"
#include "effects/BlastBases.h"
#include "effects/Blasts.h"
#include "effects/EffectRegistry.h"
#include "graphics/Canvas.h"
#include "graphics/Display.h"
#include "graphics/StateGuards.h"

#include <cstdio>
#include <utility>

namespace vorn2 {

// Only stores the field and the path; nothing is registered or loaded until RegisterAll runs, and
// the field is held by reference, so it has to outlive the manager.
EffectManager::EffectManager(EffectField& field, std::string attackObjPath)
    : field(field), attackObjPath(std::move(attackObjPath))
{
}

EffectManager::~EffectManager()
{
    live.clear();
    dropped.clear();
}

// Calling this again reloads the table and overwrites entries of the same names, but the map
// itself is never cleared, so names registered by an earlier call stay.
void EffectManager::RegisterAll()
{
    // The pool points at creators this filling may replace.
    rndPool.Reset();
    attackObjects.Load(attackObjPath);
    for (const BuiltInEffect& builtIn : BuiltInEffects()) {
        auto factory = std::make_unique<BuiltInFactory>(builtIn.name, builtIn.make);
        // The MP cost comes from the attack object table entry that has the built-in's own name.
        factory->SetCost(attackObjects.FindMp(builtIn.name), EffectCreator::DefaultLevelCostRate);
        creators[builtIn.name] = std::move(factory);
    }
    // Runs after the built-ins, so an attack definition that uses a built-in's name replaces that
    // creator.
    RegisterAttackDefs();
}

void EffectManager::RegisterAttackDefs()
{
    // Each link of a chain is a name of its own; an unknown kind word ends
    // the chain, and a later definition of a name replaces the earlier.
    for (const RefPtr<AttackDef>& def : attackObjects.Defs())
        for (AttackDef* link = def.Get(); link; link = link->Next()) {
            // The RefPtr keeps the link alive for the kind; a null result means the link's kind
            // word is unknown.
            std::unique_ptr<AttackKind> kind = CreateAttackKind(RefPtr<AttackDef>(link));
            // Break, not continue: the links after an unknown one are never registered, even when
            // their own kinds are known.
            if (!kind)
                break;
            // Assignment into the map overwrites, so the last definition of a name wins.
            creators[link->name] = std::move(kind);
        }
}

// The pointer is owned by the map and stays valid only until that name is registered again.
const EffectCreator* EffectManager::FindCreator(const std::string& name)
{
    const auto found = creators.find(name);
    return found == creators.end() ? nullptr : found->second.get();
}

// Map iteration order is std::less on std::string, so the names come out in byte order.
std::vector<std::string> EffectManager::Names() const
{
    std::vector<std::string> names;
    names.reserve(creators.size());
    for (const auto& entry : creators)
        names.push_back(entry.first);
    return names;
}

// The new effect is only handed back; it is not in the live list until someone calls Add.
RefPtr<Effect> EffectManager::Create(const std::string& name)
{
    const auto found = creators.find(name);
    if (found == creators.end())
        return nullptr;
    return found->second->Create(*this);
}

// Both arguments are evaluated before the call, so the start has already run; when it failed or
// Add refuses, the caller's RefPtr is the only hold left.
bool EffectManager::StartAndAdd(const RefPtr<Effect>& effect, bool started)
{
    return started && Add(effect);
}

bool EffectManager::LaunchEffect(const EffectCreator& creator, const SkillLevel& level, BattleUnit& unit,
                                 BattleUnit& target)
{
    // Only creators derived from EffectFactory can be launched; any other creator yields false
    // without creating anything.
    const auto* factory = dynamic_cast<const EffectFactory*>(&creator);
    if (!factory)
        return false;
    const RefPtr<Effect> effect = factory->Create(*this);
    // The level is set before the start so that StartFromTo sees it.
    effect->SetParam(level);
    return StartAndAdd(effect, effect->StartFromTo(&unit, &target));
}

bool EffectManager::FireSpecial(const EffectCreator& creator, const SkillLevel& level, BattleUnit& unit, float shake)
{
    const auto* factory = dynamic_cast<const EffectFactory*>(&creator);
    // A unit with no HP left (Hp of zero or less) fires nothing.
    if (!factory || unit.Hp() <= 0.0f)
        return false;
    const RefPtr<Effect> effect = factory->Create(*this);
    effect->SetParam(level);
    if (!StartAndAdd(effect, effect->StartAt(&unit)))
        return false;
    // The display shakes only after the effect was actually added.
    if (shake > 0.0f)
        field.ShakeDisplay(shake, SpecialShakeMilliseconds);
    return true;
}

bool EffectManager::Add(const RefPtr<Effect>& effect)
{
    if (!effect)
        return false;
    // The live cap holds at all times; the per-step cap below applies only during a walk, so adds
    // made outside Step are checked against the live cap alone.
    if (live.size() >= MaxLiveEffects) {
        ReportCap("live effects");
        return false;
    }
    // addsThisStep starts at 0 each step, so the 1025th add within one walk is refused.
    if (walking && addsThisStep >= MaxAddsPerStep) {
        ReportCap("effects spawned in one step");
        return false;
    }
    if (walking)
        ++addsThisStep;
    live.push_back(effect);
    return true;
}

void EffectManager::ReportCap(const char* what)
{
    // Reports once for the manager's whole life, because capReported is never reset.
    if (capReported)
        return;
    capReported = true;
    std::fprintf(stderr, "vorn2: too many %s; further effects are dropped (at most %zu live, %d a step)\n", what,
                 MaxLiveEffects, MaxAddsPerStep);
}

void EffectManager::Tick(Battle&) { Step(); }

// A clear made from inside a tick ends the walk early; the numbers and icons still tick
// afterwards.
void EffectManager::Step()
{
    // Compared after each tick to detect a Clear that happened during that tick.
    const uint32_t clearsBefore = clearCount;
    walking = true;
    addsThisStep = 0;
    // Effects added during the walk are appended and reached in this walk.
    for (auto it = live.begin(); it != live.end();) {
        // Held while it ticks: a clear from inside a hit may drop the list.
        const RefPtr<Effect> effect = *it;
        const bool keep = effect->Tick();
        // After a clear, the splice has moved the iterator's node into dropped; continuing would
        // tick the dropped effects and call erase on live with an iterator into another list.
        if (clearCount != clearsBefore)
            break;
        // erase returns the next element, so an ended effect is removed without skipping the one
        // after it.
        it = keep ? std::next(it) : live.erase(it);
    }
    walking = false;
    // The dropped effects are released only here, after no iterator into them is left.
    dropped.clear();
    numbers.Tick();
    icons.Tick();
}

void EffectManager::Draw(Display& display)
{
    GfxDevice* device = display.Device();
    // With no device, nothing is drawn, numbers and icons included.
    if (!device)
        return;
    {
        // Depth test, depth writes and culling are switched off for the effects, so nothing hides
        // them and both faces of each model show.
        RenderStateGuard depth(*device, GfxRenderState::ZEnable);
        depth.Set(0);
        RenderStateGuard depthWrite(*device, GfxRenderState::ZWriteEnable);
        depthWrite.Set(0);
        RenderStateGuard cull(*device, GfxRenderState::CullMode);
        cull.Set(GfxCullNone);
        MaterialGuard material(*device);
        device->SetMaterial(display.BillboardMaterial());
        // Drawn oldest first; with the depth test off, newer effects paint over older ones.
        for (const RefPtr<Effect>& effect : live)
            effect->Draw(display);
        Canvas canvas;
        // The numbers and icons are drawn only when the back buffer canvas could be started.
        if (SUCCEEDED(canvas.BeginBackBuffer(device))) {
            numbers.Draw(display, canvas);
            icons.DrawEntries(display, canvas);
            canvas.End();
        }
    }
}

void EffectManager::Clear()
{
    // This count moves even when nothing is live, so every walk that started before the clear sees
    // the change.
    ++clearCount;
    // A walk in progress still holds iterators into the list: keep the
    // effects until it has ended.
    if (walking)
        dropped.splice(dropped.end(), live);
    else
        live.clear();
    numbers.Clear();
    icons.Clear();
}

bool EffectManager::SpawnErase(BattleUnit& unit)
{
    const RefPtr<UnitSparkEffect> spark(new UnitSparkEffect(*this));
    spark->SetNames("erase", "");
    spark->LoadResources();
    // False when the start fails or a cap refuses the spark.
    return StartAndAdd(spark, spark->StartErase(unit));
}

int EffectManager::SpawnLightbits(BattleUnit& unit, int count)
{
    int added = 0;
    // Stops at the first refusal and returns how many were added: for a count of 5 with the third
    // refused, the result is 2; a count of 0 or less gives 0.
    for (; added < count; ++added) {
        const RefPtr<UnitSparkEffect> spark(new UnitSparkEffect(*this));
        spark->SetNames("lightbit", "");
        spark->LoadResources();
        if (!StartAndAdd(spark, spark->StartLightbit(unit)))
            break;
    }
    return added;
}

bool EffectManager::SpawnSelfBomb(BattleUnit& unit, float power, float range)
{
    // Written as a negated test so that NaN power or range is refused as well.
    if (!(power > 0.0f && range > 0.0f))
        return false;
    const RefPtr<SelfBombEffect> bomb(new SelfBombEffect(*this));
    bomb->LoadResources();
    // The count of 0 is passed in the SkillLevel alongside the power and range.
    bomb->SetParam(SkillLevel{power, range, 0});
    return StartAndAdd(bomb, bomb->StartAt(&unit));
}

} // namespace vorn2
