/*
 * Answers each request of the window system from the application's members. These are the device,
 * the clock and the mouse state, the resource hub's tables, faces and images, the battle and world
 * map services, and the camera. It keeps no state of its own beyond the application reference.
 */
#include "app/ApplicationWindowHost.h"

#include "app/Application.h"

namespace vorn2 {

GfxDevice* ApplicationWindowHost::Device()
{
    return app.display.Device();
}

void ApplicationWindowHost::ScreenSize(int& width, int& height)
{
    GfxDevice* device = app.display.Device();
    GfxPresentParams params = device ? device->GetPresentParams() : GfxPresentParams();
    // A missing device or a zero back-buffer side falls back to the configured window size; for
    // example, a 0 x 0 back buffer with a 640 x 480 config gives 640 x 480.
    width = params.backBufferWidth ? static_cast<int>(params.backBufferWidth) : app.config.width;
    height = params.backBufferHeight ? static_cast<int>(params.backBufferHeight) : app.config.height;
}

double ApplicationWindowHost::Now()
{
    // Milliseconds of game time, read from the application's clock.
    return GameTime(app.clock).Milliseconds();
}

const MouseEvent& ApplicationWindowHost::Mouse()
{
    return app.mouse;
}

void ApplicationWindowHost::PlaySound(std::string_view name)
{
    // The sound plays at the listener's own position.
    app.soundEffects.Play(name, app.soundEffects.ListenerPosition());
}

bool ApplicationWindowHost::PostInputRefresh()
{
    return app.PostInputRefresh();
}

bool ApplicationWindowHost::PostCloseWindow()
{
    return app.PostCloseWindow();
}

EventEngine& ApplicationWindowHost::Events()
{
    return app.events;
}

GameData& ApplicationWindowHost::Game()
{
    return app.gameData;
}

const ItemTable& ApplicationWindowHost::Items()
{
    return app.resources.Items();
}

const ItemManager& ApplicationWindowHost::ItemRules()
{
    return app.items;
}

BattleService& ApplicationWindowHost::Battle()
{
    return app.battle;
}

const SkillTable& ApplicationWindowHost::Skills()
{
    return app.resources.Skills();
}

PlaneSources& ApplicationWindowHost::PlaneFiles()
{
    return app.resources.PlaneSets();
}

TexRect ApplicationWindowHost::FindSystemPlane(std::string_view name)
{
    TexRect rect;
    // The rect starts default-constructed and is returned as Find leaves it.
    app.resources.SystemPlanes().Find(rect, std::string(name));
    return rect;
}

Display* ApplicationWindowHost::Camera()
{
    return &app.display;
}

WorldMapService& ApplicationWindowHost::WorldMap()
{
    return app.worldMapHost;
}

TexRect ApplicationWindowHost::FindFace(const std::string& name)
{
    TexRect face;
    app.resources.Faces().GetFace(face, name);
    return face;
}

TexRect ApplicationWindowHost::FindImage(const std::string& path)
{
    return app.resources.Images().Get(path);
}

void ApplicationWindowHost::PushCameraFocus(const Vec3& point, double milliseconds)
{
    app.display.PushFocus(point, milliseconds);
}

void ApplicationWindowHost::PopCameraFocus(double milliseconds)
{
    app.display.PopFocus(milliseconds);
}

Vec3 ApplicationWindowHost::ParseLandPosition(const std::string& text)
{
    // The position is parsed against whichever land is active at the moment.
    return app.GetActiveLand().ParsePosition(text);
}

std::string ApplicationWindowHost::SystemMessage(std::string_view key)
{
    return app.resources.GetSystemMsg(std::string(key));
}

} // namespace vorn2
