#pragma once

#include "ui/messages/PresentationCommands.h"

namespace vorn2 {

class Application;

// The application as the presentation commands see it. Battle units do not
// exist until the battle is built: focusing one answers false.
class ApplicationPresentation : public PresentationServices {
public:
    explicit ApplicationPresentation(Application& app) : app(app) {}

    ItemManager& Shop() override;
    const PasonTable& Pasons() override;
    void ZoomTo(float zoom, double milliseconds) override;
    void TiltTo(float angle, double milliseconds) override;
    void MoveCameraTo(const std::string& position, double milliseconds) override;
    bool FocusUnitNamed(const std::string& name, double milliseconds, bool travel) override;
    bool FocusUnitById(int id, double milliseconds, bool travel) override;
    void PlayMusic(const std::string& name) override;
    void PlayWave(const std::string& name) override;
    bool CachingOff() override;
    void Preload(CacheKind kind, const std::string& name) override;
    void Clear(CacheKind kind) override;

private:
    Application& app;
};

} // namespace vorn2
