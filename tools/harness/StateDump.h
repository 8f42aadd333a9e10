#pragma once

#include <string>

namespace vorn2 {

class Application;

// The running game as one JSON object: the mode and game time, then one
// section for each part of the game that exists. Texts are UTF-8.
std::string DumpState(Application& app);

} // namespace vorn2
