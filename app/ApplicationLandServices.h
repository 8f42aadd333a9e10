#pragma once

#include "terrain/LandServices.h"

#include <memory>
#include <vector>

namespace vorn2 {

class Application;
class SplashScope;

// The lands' view of the running application: land types, images and models
// from the resource hub, the game clock, the splash, the system messages,
// the window's mouse and keys and the sound listener.
class ApplicationLandServices : public LandServices {
public:
    explicit ApplicationLandServices(Application& app);
    ~ApplicationLandServices() override;

    const LandTypeTable& LandTypes() override;
    std::shared_ptr<GfxTexture> GetTexture(const std::string& path) override;
    RefPtr<PolyModel> GetModel(const std::string& name) override;
    double Now() override;
    void ShowSystemMsg(std::string_view key) override;
    void BeginProgress(const char* cp932Text) override;
    void EndProgress() override;
    void CaptureMouse(bool capture) override;
    bool IsShiftDown() override;
    void SetListenerPosition(const Vec3& position) override;

private:
    Application& app;
    std::vector<std::unique_ptr<SplashScope>> progress;
};

} // namespace vorn2
