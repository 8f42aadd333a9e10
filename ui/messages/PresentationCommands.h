#pragma once

#include <string>

namespace vorn2 {

class EventEngine;
class GameWindowManager;
class ItemManager;
class PasonTable;

// The caches the event element Cache preloads into or clears.
enum class CacheKind {
    Music,     // the music player's songs
    Models,    // polygon models
    CharaDefs, // character definitions
    Faces,     // face sets
    PlaneSets,
    Images,
    Waves,     // sound effect buffers
    Documents, // XML documents
    Device,    // everything held on the graphics device
    All,
};

// What the presentation commands reach besides the windows; the
// application implements it over its subsystems, tests give a fake.
class PresentationServices {
public:
    virtual ~PresentationServices() = default;

    virtual ItemManager& Shop() = 0;
    virtual const PasonTable& Pasons() = 0;

    // Camera moves over milliseconds (0: at once).
    virtual void ZoomTo(float zoom, double milliseconds) = 0;
    virtual void TiltTo(float angle, double milliseconds) = 0;
    // A position "x/y/z" on the active land.
    virtual void MoveCameraTo(const std::string& position, double milliseconds) = 0;
    // The camera to a battle unit: travelling there as a focus push when
    // travel is set, else looking at it at once; false without such a unit.
    virtual bool FocusUnitNamed(const std::string& name, double milliseconds, bool travel) = 0;
    virtual bool FocusUnitById(int id, double milliseconds, bool travel) = 0;

    // Plays the music and takes its loading out of game time.
    virtual void PlayMusic(const std::string& name) = 0;
    // A sound effect at the listener.
    virtual void PlayWave(const std::string& name) = 0;

    // Caching switched off in the configuration.
    virtual bool CachingOff() = 0;
    // Queues one name on the loader of the cache; nothing waits for it.
    virtual void Preload(CacheKind kind, const std::string& name) = 0;
    virtual void Clear(CacheKind kind) = 0;
};

// Registers Msg, Popup, Title, Powered, Result, Window, Tutorial, Shop,
// ZoomIn, Sound and Cache.
void RegisterPresentationCommands(EventEngine& engine, GameWindowManager& windows, PresentationServices& services);

} // namespace vorn2
