/*
 * Carries out the scripts' presentation commands: camera zoom, tilt and movement on the display,
 * focusing battle units, music and wave playback, and caches preloaded or cleared by kind. Most
 * members come through the application's accessors, but the shop and the battle come from the
 * global getters. Those getters are null before the application exists or once its destruction
 * began.
 */
#include "app/ApplicationPresentation.h"

#include "app/Application.h"

namespace vorn2 {

ItemManager& ApplicationPresentation::Shop()
{
    return *GetItemManager();
}

const PasonTable& ApplicationPresentation::Pasons()
{
    return app.GetResources().Pasons();
}

void ApplicationPresentation::ZoomTo(float zoom, double milliseconds)
{
    app.GetDisplayObject().ZoomTo(zoom, milliseconds);
}

void ApplicationPresentation::TiltTo(float angle, double milliseconds)
{
    app.GetDisplayObject().TiltTo(angle, milliseconds);
}

// The position text is parsed by the active land, so the same text can mean different places on
// the world map and in battle.
void ApplicationPresentation::MoveCameraTo(const std::string& position, double milliseconds)
{
    app.GetDisplayObject().MoveTo(app.GetActiveLand().ParsePosition(position), milliseconds);
}

bool ApplicationPresentation::FocusUnitNamed(const std::string& name, double milliseconds, bool travel)
{
    Battle& battle = *GetBattle();
    BattleUnit* unit = battle.FindUnitByName(name);
    // With travel the camera zooms to the unit over the given time; otherwise LookAtUnit is used
    // and milliseconds is ignored. A name that finds no unit passes null on.
    return travel ? battle.ZoomToUnit(unit, milliseconds) : battle.LookAtUnit(unit);
}

bool ApplicationPresentation::FocusUnitById(int id, double milliseconds, bool travel)
{
    Battle& battle = *GetBattle();
    BattleUnit* unit = battle.FindUnitById(id);
    return travel ? battle.ZoomToUnit(unit, milliseconds) : battle.LookAtUnit(unit);
}

void ApplicationPresentation::PlayMusic(const std::string& name)
{
    app.GetBgm().Play(name);
    // The clock is resynced right after Play, as Init does after its loading.
    app.Clock().Resync();
}

void ApplicationPresentation::PlayWave(const std::string& name)
{
    SoundEffects& effects = app.SoundEffectsObject();
    effects.Play(name, effects.ListenerPosition());
}

bool ApplicationPresentation::CachingOff()
{
    return app.GetConfig().nocache;
}

// Kinds with no preload here, such as Faces, PlaneSets, Device and All, fall to default and do
// nothing.
void ApplicationPresentation::Preload(CacheKind kind, const std::string& name)
{
    ResourceHub& hub = app.GetResources();
    switch (kind) {
    case CacheKind::Music:
        app.GetBgm().Preload(name);
        break;
    case CacheKind::CharaDefs:
        hub.Charas().Push(name);
        break;
    case CacheKind::Images:
        hub.Images().Push(name);
        break;
    case CacheKind::Models:
        hub.Polys().Push(name);
        break;
    case CacheKind::Waves:
        app.SoundEffectsObject().Preload(name);
        break;
    case CacheKind::Documents:
        hub.Xml().Push(name);
        break;
    default:
        break;
    }
}

// All clears every cache through Application::ClearCaches, while Device discards only the
// display's resources.
void ApplicationPresentation::Clear(CacheKind kind)
{
    ResourceHub& hub = app.GetResources();
    switch (kind) {
    case CacheKind::Music:
        app.GetBgm().ClearCache();
        break;
    case CacheKind::Models:
        hub.Polys().Clear();
        break;
    case CacheKind::CharaDefs:
        hub.Charas().Clear();
        break;
    case CacheKind::Faces:
        hub.Faces().Clear();
        break;
    case CacheKind::PlaneSets:
        hub.PlaneSets().Clear();
        break;
    case CacheKind::Images:
        hub.Images().Clear();
        break;
    case CacheKind::Waves:
        app.SoundEffectsObject().ReleaseBuffers();
        break;
    case CacheKind::Documents:
        hub.Xml().Clear();
        break;
    case CacheKind::Device:
        app.GetDisplayObject().DiscardResources();
        break;
    case CacheKind::All:
        app.ClearCaches();
        break;
    }
}

} // namespace vorn2
