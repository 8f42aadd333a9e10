#pragma once

#include "base/Geometry.h"
#include "base/Result.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vorn2 {

class BaseWindow;
class GameData;
class GfxDevice;
class TextureCanvas;
class WindowManager;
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

// The plane of the definition, empty when absent; negative sizes count as positive.
Rect DefinitionPlane(const WindowDef& definition, std::string_view name);

// Sizes the window by the definition of its kind and paints its frame into
// the canvas, which stays open; null (result E_FAIL) without a definition.
const WindowDef* PaintDefinedFrame(BaseWindow& window, GfxDevice* device, WindowManager& manager,
                                   TextureCanvas& canvas, HRESULT& result);

// Draws texts in the fonts of the window manager in opaque white.
void DrawWhite(WindowManager& manager, const char* font, const std::string& text, const Rect& rect, uint32_t format);

} // namespace vorn2
