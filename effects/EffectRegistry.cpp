// The table of built-in effect names. The other effect families add their
// names here as they are built.

#include "effects/EffectRegistry.h"

#include "effects/AreaShots.h"
#include "effects/Blasts.h"
#include "effects/BombShots.h"
#include "effects/DirectEffects.h"
#include "effects/Effect.h"
#include "effects/Homings.h"
#include "effects/OwnerBoundBlasts.h"
#include "effects/PhantomDash.h"
#include "effects/RingRains.h"
#include "effects/Shots.h"
#include "effects/Spawners.h"
#include "effects/Spirals.h"
#include "effects/TrailShots.h"

#include <array>

namespace vorn2 {
namespace {

// Each instantiation is a plain function matching MakeEffect, which lets the table hold function
// pointers; the RefPtr it returns holds the new effect.
template <typename T>
RefPtr<Effect> Make(EffectManager& manager)
{
    return RefPtr<Effect>(new T(manager));
}

// CTAD deduces the array's element type and length from the entries. Their order is the order of
// registration, so if a name appeared twice, the later entry would replace the earlier in the
// manager's map. Each name is also the key used to look up the MP cost in the attack object table,
// and names are matched exactly, so "k" and "K" would be different effects. The comments inside
// only group the entries; nothing reads them.
constexpr std::array BuiltIns{
    BuiltInEffect{"k", Make<KnifeEffect>},
    BuiltInEffect{"a", Make<ArrowEffect>},
    BuiltInEffect{"ray", Make<RayEffect>},
    BuiltInEffect{"hop", Make<HopEffect>},
    BuiltInEffect{"blow", Make<BlowEffect>},
    BuiltInEffect{"dshot", Make<DShotEffect>},
    BuiltInEffect{"f", Make<FireEffect>},
    BuiltInEffect{"i", Make<IceEffect>},
    BuiltInEffect{"t", Make<ThunderEffect>},
    BuiltInEffect{"comet", Make<CometEffect>},
    BuiltInEffect{"feather", Make<FeatherEffect>},
    BuiltInEffect{"burst", Make<BurstEffect>},
    BuiltInEffect{"bwave", Make<BWaveEffect>},
    BuiltInEffect{"b_edge", Make<BEdgeEffect>},
    BuiltInEffect{"halfmoon", Make<HalfMoonEffect>},
    BuiltInEffect{"b_flare", Make<BFlareEffect>},
    BuiltInEffect{"wnoise", Make<WNoiseEffect>},
    BuiltInEffect{"splash", Make<SplashEffect>},
    BuiltInEffect{"shockwave", Make<ShockWaveEffect>},
    BuiltInEffect{"sickle", Make<SickleEffect>},
    BuiltInEffect{"dslash", Make<DSlashEffect>},
    BuiltInEffect{"crimson", Make<CrimsonEffect>},
    BuiltInEffect{"healmist", Make<HealMistEffect>},
    // ring rains, spirals and orbits
    BuiltInEffect{"a_rain", Make<ARainEffect>},
    BuiltInEffect{"lightning", Make<LightningEffect>},
    BuiltInEffect{"d_rain", Make<DRainEffect>},
    BuiltInEffect{"hellfire", Make<HellFireEffect>},
    BuiltInEffect{"fcircle", Make<FCircleEffect>},
    BuiltInEffect{"dblaze", Make<DBlazeEffect>},
    BuiltInEffect{"waterbit", Make<WaterBitEffect>},
    // repeating spawners
    BuiltInEffect{"punish", Make<PunishEffect>},
    BuiltInEffect{"w_thrust", Make<WThrustEffect>},
    BuiltInEffect{"c_burst", Make<CBurstEffect>},
    BuiltInEffect{"c_flare", Make<CFlareEffect>},
    BuiltInEffect{"wblow", Make<WBlowEffect>},
    BuiltInEffect{"soulburst", Make<SoulBurstEffect>},
    BuiltInEffect{"noah", Make<NoahEffect>},
    BuiltInEffect{"slb", Make<SlbEffect>},
    BuiltInEffect{"sdance", Make<SDanceEffect>},
    BuiltInEffect{"meteor", Make<MeteorEffect>},
    BuiltInEffect{"rndball", Make<RndBallEffect>},
    BuiltInEffect{"dblow", Make<DBlowEffect>},
    BuiltInEffect{"adust", Make<ADustEffect>},
    BuiltInEffect{"flamebird", Make<FlameBirdEffect>},
    BuiltInEffect{"runcher", Make<RuncherEffect>},
    BuiltInEffect{"blink", Make<BlinkEffect>},
    // area-status and direct effects
    BuiltInEffect{"rnd", Make<RndEffect>},
    BuiltInEffect{"mdown", Make<MDownEffect>},
    BuiltInEffect{"genocide", Make<GenocideEffect>},
    BuiltInEffect{"h_recover", Make<HRecoverEffect>},
    BuiltInEffect{"m_recover", Make<MRecoverEffect>},
    BuiltInEffect{"f_recover", Make<FRecoverEffect>},
    // The phantom dash and the trail shots.
    BuiltInEffect{"blinkbit", Make<BlinkBitEffect>},
    BuiltInEffect{"wind", Make<WindEffect>},
    BuiltInEffect{"beastshot", Make<BeastShotEffect>},
    BuiltInEffect{"hispirit", Make<HiSpiritEffect>},
    BuiltInEffect{"iwasi", Make<IwasiEffect>},
    BuiltInEffect{"w", Make<WaveEffect>},
    BuiltInEffect{"b", Make<BombEffect>},
    BuiltInEffect{"d", Make<DarkEffect>},
    BuiltInEffect{"ball", Make<BallEffect>},
    BuiltInEffect{"s", Make<LightbitEffect>},
    BuiltInEffect{"fenix", Make<FenixEffect>},
    BuiltInEffect{"roket", Make<RoketEffect>},
    BuiltInEffect{"magswd", Make<MagSwdEffect>},
};

} // namespace

// The span views the static array, so it stays valid for the whole program.
std::span<const BuiltInEffect> BuiltInEffects() { return BuiltIns; }

RefPtr<Effect> BuiltInFactory::Create(EffectManager& manager) const
{
    // make is whatever function pointer the factory was built with, for a built-in one of the Make
    // instantiations.
    RefPtr<Effect> effect = make(manager);
    // Both of the effect's names are set to the registered name.
    effect->SetNames(Name(), Name());
    // The effect is returned whatever LoadResources reports.
    effect->LoadResources();
    return effect;
}

} // namespace vorn2
