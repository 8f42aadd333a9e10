#pragma once

#include "events/EventHost.h"
#include "terrain/LandCommands.h"

namespace vorn2 {

class Application;

// The application as the event language sees it: each call forwards to the
// subsystem that owns the answer.
class ApplicationEventHost : public EventHost, public LandCommandTargets {
public:
    explicit ApplicationEventHost(Application& app) : app(app) {}

    EventEngine& Events() override;
    GameData& Game() override;
    XmlNode GetDocument(std::string_view path) override;
    void ResyncClock() override;
    int BlockingWindowCount() override;
    bool SetMode(int mode) override;
    bool IsRollBelow(int n) override;
    double Now() override;

    BattleLand& CommandBattleLand() override;
    SlashBattle& BattleFacts() override;
    LandScape& CommandActiveLand() override;
    Display& CommandDisplay() override;

private:
    Application& app;
};

} // namespace vorn2
