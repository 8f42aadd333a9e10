#pragma once

#include "state/StateServices.h"

namespace vorn2 {

class ResourceHub;

// The game state's view of the running application: its tables come from the
// resource hub once it has loaded, its messages and sounds go to the player.
class ApplicationServices : public StateServices {
public:
    explicit ApplicationServices(ResourceHub& resources) : resources(resources) {}

    void ShowSystemMsg(std::string_view key) override;
    void PlaySound(std::string_view name) override;
    void PreloadChara(const std::string& name) override;
    float CharaSize(const std::string& name) override;
    // Pays the running battle's result once.
    bool ApplyBattleResult(GameData& game) override;
    void DropBattle() override;

private:
    ResourceHub& resources;
};

} // namespace vorn2
