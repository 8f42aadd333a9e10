#pragma once

#include "ui/messages/PresentationCommands.h"

namespace vorn2 {

class Application;

// The application as the presentation commands see it. Focusing a unit asks
// the battle for the unit of that name or id, so it answers false when the
// battle holds no such unit (outside a battle, or after the unit left).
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
