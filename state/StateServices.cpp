#include "state/StateServices.h"

namespace vorn2 {

int StateServices::PasonId(std::string_view) const { return -1; }

std::string StateServices::PasonDisplayName(std::string_view) const { return {}; }

std::string StateServices::JobDisplayName(std::string_view) const { return {}; }

float StateServices::ItemLen(int) const { return 0.0f; }

void StateServices::ShowSystemMsg(std::string_view) {}

} // namespace vorn2
