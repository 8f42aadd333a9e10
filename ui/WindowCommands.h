#pragma once

#include <string_view>

namespace vorn2 {

class GameWindowManager;

// The "window" group of the slash-command language, given the text after
// "window/": show, new, close, inmsg, frame, nomsg, filter, pos and restore.
// False for an unknown sub-command and when the command found nothing to act on.
bool RunWindowCommand(GameWindowManager& manager, std::string_view command);

} // namespace vorn2
