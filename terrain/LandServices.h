#pragma once

#include "base/RefCounted.h"
#include "base/Geometry.h"
#include "graphics/PolyModel.h"
#include "platform/gfx/GfxDevice.h"

#include <memory>
#include <string>
#include <string_view>

namespace vorn2 {

class LandTypeTable;

// What a land asks of the rest of the game: the land types, textures and
// models by name, the game clock, messages and progress texts for the
// player, the mouse capture and the sound listener. The defaults answer as a
// game without data, clock or window would, so tests and tools need only
// override what they use.
class LandServices {
public:
    virtual ~LandServices() = default;

    // An empty table by default.
    virtual const LandTypeTable& LandTypes();
    // The texture of an image file; null when it cannot be had.
    virtual std::shared_ptr<GfxTexture> GetTexture(const std::string& path);
    // The model of Poly/<name>; null when it cannot be had.
    virtual RefPtr<PolyModel> GetModel(const std::string& name);
    // Game time in milliseconds.
    virtual double Now();
    virtual void ShowSystemMsg(std::string_view key);
    // A progress text shown while a long step runs; every Begin has its End.
    virtual void BeginProgress(const char* cp932Text);
    virtual void EndProgress();
    virtual void CaptureMouse(bool capture);
    virtual bool IsShiftDown();
    virtual void SetListenerPosition(const Vec3& position);

    // A shared instance with every default answer.
    static LandServices& None();
};

// Shows a progress text for the life of the scope.
class LandProgress {
public:
    LandProgress(LandServices& services, const char* cp932Text) : services(services)
    {
        services.BeginProgress(cp932Text);
    }
    ~LandProgress() { services.EndProgress(); }
    LandProgress(const LandProgress&) = delete;
    LandProgress& operator=(const LandProgress&) = delete;

private:
    LandServices& services;
};

} // namespace vorn2
