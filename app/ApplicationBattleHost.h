/*
 * Adapter through which the battle reaches the application: each override forwards to one
 * application member. The application holds it as a member and passes it to the battle at
 * construction. It keeps only the reference, so it must not outlive the application.
 */
#pragma once

// The battle's view of the running application.

#include "battle/BattleHost.h"

namespace vorn2 {

class Application;

class ApplicationBattleHost : public BattleHost {
public:
    explicit ApplicationBattleHost(Application& app) : app(app) {}

    double Now() override;
    void UpdateTriggers() override;
    GameData& Game() override;
    StateServices& Services() override;
    const SkillTable& Skills() override;
    bool FindCharaDef(const std::string& name, RefPtr<CharaDef>& definition) override;
    bool HasBlockingWindow() override;
    void SendToPatyHp(int patyId) override;
    bool ShowUnitStatus(WindowUnit& unit) override;
    void PlaySound(std::string_view name) override;
    int RunEventChildren(const XmlNode& element) override;
    bool ShowPopupMsg(WindowUnit* unit, const std::string& text) override;
    std::string SystemMsg(const std::string& key) override;
    int ActionSlot(const std::string& name) override;
    SpriteQuad* ItemIcon(int id) override;
    ActionSounds* Sounds() override;
    NameRegistry* ActionNames() override;

private:
    Application& app;
};

} // namespace vorn2
