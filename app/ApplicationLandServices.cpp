/*
 * Serves the lands with land types, textures and models from the resource hub, game time, system
 * messages, splash progress, mouse capture, the shift key and the sound listener. Progress is a
 * stack of splash scopes, so BeginProgress and EndProgress must pair in nested order.
 */
#include "app/ApplicationLandServices.h"

#include "app/Application.h"
#include "app/Splash.h"
#include "platform/window/Window.h"

#include <string>

namespace vorn2 {

ApplicationLandServices::ApplicationLandServices(Application& app) : app(app) {}

ApplicationLandServices::~ApplicationLandServices() = default;

const LandTypeTable& ApplicationLandServices::LandTypes()
{
    return app.GetResources().LandTypes();
}

std::shared_ptr<GfxTexture> ApplicationLandServices::GetTexture(const std::string& path)
{
    // An empty path or name yields null without consulting the hub.
    return path.empty() ? nullptr : app.GetResources().Images().Get(path).texture;
}

RefPtr<PolyModel> ApplicationLandServices::GetModel(const std::string& name)
{
    return name.empty() ? RefPtr<PolyModel>() : app.GetResources().Polys().GetByName(name);
}

double ApplicationLandServices::Now()
{
    return GameTime(app.Clock()).Milliseconds();
}

void ApplicationLandServices::ShowSystemMsg(std::string_view key)
{
    vorn2::ShowSystemMsg(std::string(key).c_str());
}

void ApplicationLandServices::BeginProgress(const char* cp932Text)
{
    // A null text is shown as an empty one.
    progress.push_back(std::make_unique<SplashScope>(app.GetSplash(), cp932Text ? cp932Text : ""));
}

void ApplicationLandServices::EndProgress()
{
    // An extra EndProgress on an empty stack is ignored.
    if (!progress.empty())
        progress.pop_back();
}

void ApplicationLandServices::CaptureMouse(bool capture)
{
    vorn2::CaptureMouse(capture);
}

bool ApplicationLandServices::IsShiftDown()
{
    return IsShiftKeyDown();
}

void ApplicationLandServices::SetListenerPosition(const Vec3& position)
{
    app.SoundEffectsObject().SetListenerPosition(position.x, position.y, position.z);
}

} // namespace vorn2
