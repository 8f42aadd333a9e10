/*
 * Declares the host the windows call into. Each method forwards to the application given at
 * construction, and the active land view is built from that same application.
 */
#pragma once

#include "app/ActiveLandView.h"
#include "ui/WindowHost.h"

namespace vorn2 {

class Application;

// The application as the windows see it: each call forwards to the
// subsystem that owns the answer.
class ApplicationWindowHost : public WindowHost {
public:
    explicit ApplicationWindowHost(Application& app) : app(app) {}

    GfxDevice* Device() override;
    void ScreenSize(int& width, int& height) override;
    double Now() override;
    const MouseEvent& Mouse() override;
    void PlaySound(std::string_view name) override;
    bool PostInputRefresh() override;
    bool PostCloseWindow() override;
    EventEngine& Events() override;
    GameData& Game() override;
    const ItemTable& Items() override;
    const ItemManager& ItemRules() override;
    const SkillTable& Skills() override;
    PlaneSources& PlaneFiles() override;
    TexRect FindSystemPlane(std::string_view name) override;
    std::string SystemMessage(std::string_view key) override;
    BattleService& Battle() override;
    WorldMapService& WorldMap() override;
    Display* Camera() override;
    LandView* ActiveLand() override { return &activeLand; }
    TexRect FindFace(const std::string& name) override;
    TexRect FindImage(const std::string& path) override;
    void PushCameraFocus(const Vec3& point, double milliseconds) override;
    void PopCameraFocus(double milliseconds) override;
    Vec3 ParseLandPosition(const std::string& text) override;

private:
    Application& app;
    // Initialised from app, which is declared first, so the reference is bound before the view is
    // built. If these two members were declared in the other order, the view would get an unbound
    // reference.
    ActiveLandView activeLand{app};
};

} // namespace vorn2
