/*
 * Gives the default answers of the land's services: an empty land type table, no textures or
 * models, the game clock in milliseconds, and no-ops for messages, progress, mouse capture and the
 * listener.
 */
#include "terrain/LandServices.h"

#include "platform/GameClock.h"
#include "terrain/LandTypeTable.h"

namespace vorn2 {

const LandTypeTable& LandServices::LandTypes()
{
    // A function-local static, built on the first call and kept for the program's life.
    static const LandTypeTable empty;
    return empty;
}

std::shared_ptr<GfxTexture> LandServices::GetTexture(const std::string&)
{
    return nullptr;
}

RefPtr<PolyModel> LandServices::GetModel(const std::string&)
{
    return {};
}

double LandServices::Now()
{
    return GameTime().Milliseconds();
}

void LandServices::ShowSystemMsg(std::string_view) {}

void LandServices::BeginProgress(const char*) {}

void LandServices::EndProgress() {}

void LandServices::CaptureMouse(bool) {}

bool LandServices::IsShiftDown()
{
    return false;
}

void LandServices::SetListenerPosition(const Vec3&) {}

LandServices& LandServices::None()
{
    static LandServices none;
    return none;
}

} // namespace vorn2
