#pragma once

#include "state/StateServices.h"

namespace vorn2 {

// The game state's view of the running application: its tables come from the
// resource hub once it has loaded, its messages and sounds go to the player.
class ApplicationServices : public StateServices {
public:
    void ShowSystemMsg(std::string_view key) override;
    void PlaySound(std::string_view name) override;
};

} // namespace vorn2
