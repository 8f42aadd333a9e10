#pragma once

#include "base/Geometry.h"

#include <cstdint>
#include <string>

namespace vorn2 {

class GameData;
struct WindowDef;

// Text formats and colours the shop and list windows draw with.
constexpr uint32_t AlignLeft = 0;
constexpr uint32_t AlignCenter = 1;
constexpr uint32_t AlignRight = 2;
constexpr uint32_t OpaqueWhite = 0xFFFFFFFF;
constexpr uint32_t Grey = 0xFF808080;

// A plane of the definition or its base chain as a rectangle; all zero when
// missing.
Rect DefinitionRect(const WindowDef& def, const char* plane);
// The money label of the game settings, "E" when none is set.
std::string MoneyLabel(const GameData& game);

} // namespace vorn2
