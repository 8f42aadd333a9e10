#pragma once

#include "base/RefCounted.h"
#include "base/Result.h"
#include "base/Value.h"

#include <string>
#include <string_view>

namespace vorn2 {

class BaseWindow;
class GfxDevice;
class TextureCanvas;
class GameData;
class GameWindowManager;
class WindowManager;
struct MemberRecord;
struct MouseEvent;
struct WindowDef;
struct Rect;

// The window manager a party screen acts through. The factory makes windows
// without one, so each screen links the manager that first lays it out,
// draws it or hands it input; clicks and drops then open other windows
// through it.
class PartyWindowLink {
public:
    void Link(WindowManager& manager);
    bool IsLinked() const { return manager != nullptr; }
    // Null until linked.
    GameWindowManager* Manager() const { return manager; }
    // Null until linked.
    GameData* Game() const;
    // Opens or raises one window of the kind with the parameter; null when unlinked or unmade.
    BaseWindow* Show(std::string_view kind, const Value& param = Value()) const;
    void ShowSystemMsg(std::string_view key) const;
    void PlaySound(std::string_view name) const;

private:
    GameWindowManager* manager = nullptr;
};

// Starts dragging a member out of a window on its right press; false when
// the member cannot be shown (no character), so nothing starts.
bool StartMemberDrag(WindowManager& manager, MouseEvent& event, const MemberRecord& record, bool fromExParty);

// The plane of the definition, empty when absent; negative sizes count as positive.
Rect DefinitionPlane(const WindowDef& definition, std::string_view name);

// Sizes the window by the definition of its kind and paints its frame into
// the canvas, which stays open; null (result E_FAIL) without a definition.
const WindowDef* PaintDefinedFrame(BaseWindow& window, GfxDevice* device, WindowManager& manager,
                                   TextureCanvas& canvas, HRESULT& result);

// Draws texts in the fonts of the window manager in opaque white.
void DrawWhite(WindowManager& manager, const char* font, const std::string& text, const Rect& rect, uint32_t format);

} // namespace vorn2
