#pragma once

#include "world/WorldMap.h"

namespace vorn2 {

class Application;

// The world map's view of the running application: the game clock, the
// place in the game data, the event engine and the resource hub.
class ApplicationWorldMapHost : public WorldMapHost {
public:
    explicit ApplicationWorldMapHost(Application& app) : app(app) {}

    double Now() override;
    std::string StoredPlace() override;
    void StorePlace(const std::string& name) override;
    void UpdateTriggers() override;
    bool FindCharaDef(const std::string& name, RefPtr<CharaDef>& definition) override;

private:
    Application& app;
};

} // namespace vorn2
