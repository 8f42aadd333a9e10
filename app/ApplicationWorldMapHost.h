#pragma once

#include "ui/WindowHost.h"
#include "world/WorldMap.h"

namespace vorn2 {

class Application;

// The world map's view of the running application: the game clock, the
// place in the game data, the event engine, the resource hub and the help
// popup; and the world map as the field window hands it the mouse.
class ApplicationWorldMapHost : public WorldMapHost, public WorldMapService {
public:
    explicit ApplicationWorldMapHost(Application& app) : app(app) {}

    double Now() override;
    std::string StoredPlace() override;
    void StorePlace(const std::string& name) override;
    void UpdateTriggers() override;
    bool FindCharaDef(const std::string& name, RefPtr<CharaDef>& definition) override;
    void ShowHelpText(const std::string& text, const std::string& title, const Rect& area) override;
    bool OnMouse(MouseEvent& event) override;
    bool IsTravelling() override;

private:
    Application& app;
};

} // namespace vorn2
