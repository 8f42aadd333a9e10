#pragma once

#include "base/Geometry.h"
#include "ui/BaseWindow.h"
#include "xml/XmlNode.h"

#include <string>
#include <vector>

namespace vorn2 {

class EventEngine;
class GameState;

// One Plane child of a command window's definition: a label or a picture
// that runs a slash command and/or an event file when clicked, shown only
// while its flags allow.
struct CommandButton {
    explicit CommandButton(const VarXmlNode& plane);

    // "on" all set and "off" all clear; an empty list passes.
    bool UpdateVisible(const GameState& game);

    // Window pixels; a point (w = h = 0) takes the picture's or the label's size.
    Rect rect;
    std::string label;
    std::string tex;
    std::string command;
    std::string eventFile;
    std::string flagsOn;
    std::string flagsOff;
    // Only buttons that run something highlight and click.
    bool enabled = false;
    // The last flag test, made while painting.
    bool visible = false;
};

// A menu whose buttons come from XML: a Window entry of the window
// definitions (window/comwnd) or an inline Window element of a script. Its
// kind name is its definition's name, so two menus are two kinds.
class CommandWindow : public BaseWindow {
public:
    static constexpr const char* KindName = "CommandWindow";

    const char* ClassName() const override { return name.empty() ? KindName : name.c_str(); }
    // Places the window at its definition's x and y, percent of the free screen.
    bool ApplyDefinition(WindowManager& manager) override;
    HRESULT Paint(GfxDevice* device, WindowManager& manager) override;
    // The first visible, enabled button under the point runs; the window stays open.
    bool OnLeftClick(int rx, int ry) override;
    void GetHoverRect(Rect& rect, WindowManager& manager, int rx, int ry) override;
    void DescribeParts(WindowManager& manager, std::vector<WindowPart>& parts) override;

    // False for an empty element.
    bool SetDefinition(WindowManager& manager, const XmlNode& element);
    // False when the definitions hold no entry of that name.
    bool SetDefinitionByName(WindowManager& manager, std::string_view definitionName);

    const std::vector<CommandButton>& Buttons() const { return buttons; }

private:
    // The first visible, enabled button under the window-relative point.
    const CommandButton* ButtonAt(int rx, int ry) const;
    HRESULT PaintButton(WindowManager& manager, Canvas& canvas, CommandButton& button);

    std::vector<CommandButton> buttons;
    std::string name;
    std::string title;
    std::string font;
    VarXmlNode sourceElement;
    // The engine that runs the buttons' commands and events.
    EventEngine* events = nullptr;
};

} // namespace vorn2
