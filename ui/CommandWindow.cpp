/*
 * Builds menus from XML window definitions. SetDefinition reads the element's size, placement,
 * lock flag, font and title, makes one CommandButton per Plane child, then places the window.
 * Paint renders the frame, the title and each button whose flags pass into the window's texture
 * once, and records each button's visibility as it goes. ButtonAt, the hover rectangle, clicks and
 * the part list all rely on that recorded visibility and on sizes filled in while painting. A
 * click hands the button's slash command and event file to the event engine bound at
 * SetDefinition.
 */
#include "ui/CommandWindow.h"

#include "events/EventEngine.h"
#include "graphics/Canvas.h"
#include "graphics/PlaneSources.h"
#include "state/GameData.h"
#include "ui/WindowDefine.h"
#include "ui/WindowHost.h"
#include "ui/WindowManager.h"
#include "xml/XmlNodeList.h"

#include <cstdlib>

namespace vorn2 {

namespace {

constexpr uint32_t AlignCentre = 1; // DT_CENTER
constexpr uint32_t White = 0xFFFFFFFF;

bool FlagsPass(const GameState& game, const std::string& list, bool wanted)
{
    // An empty list passes without asking the game state.
    return list.empty() || game.TestFlags(list, wanted);
}

} // namespace

CommandButton::CommandButton(const VarXmlNode& plane)
    : label(plane.GetAttr("name")),
      tex(plane.GetAttr("tex")),
      command(plane.GetAttr("com")),
      eventFile(plane.GetAttr("event")),
      flagsOn(plane.GetAttr("on")),
      flagsOff(plane.GetAttr("off"))
{
    const int left = ReadLayoutValue(plane, "x");
    const int top = ReadLayoutValue(plane, "y");
    // Negative widths and heights count by their size: x 10, y 20, w -40 and h 30 give the rect
    // {10, 20, 50, 50}.
    rect = {left, top, left + std::abs(ReadLayoutValue(plane, "w")), top + std::abs(ReadLayoutValue(plane, "h"))};
    // A button with neither a command nor an event file is still drawn, but it never highlights or
    // clicks.
    enabled = !command.empty() || !eventFile.empty();
}

bool CommandButton::UpdateVisible(const GameState& game)
{
    visible = FlagsPass(game, flagsOn, true) && FlagsPass(game, flagsOff, false);
    return visible;
}

bool CommandWindow::SetDefinition(WindowManager& manager, const XmlNode& element)
{
    if (element.IsEmpty())
        return false;
    sourceElement = VarXmlNode(element);
    events = &manager.Host().Events();
    name = sourceElement.GetAttr("name");
    // Size is read before ApplyDefinition so that Layout places the window at this size rather
    // than taking its definition's.
    width = ReadLayoutValue(sourceElement, "w");
    height = ReadLayoutValue(sourceElement, "h");
    ApplyDefinition(manager);
    font = sourceElement.GetAttr("font");
    const bool locked = sourceElement.GetAttrInt("lock") != 0;
    title = sourceElement.GetAttr("title");
    // A locked menu is placed automatically and can be neither closed nor dragged; an unlocked one
    // has autoPlace cleared.
    autoPlace = locked;
    closable = !locked;
    draggable = !locked;
    // Earlier buttons go, so setting a definition again rebuilds the whole menu.
    buttons.clear();
    XmlNodeList children;
    if (SUCCEEDED(children.Select(sourceElement, "Plane")))
        for (int i = 0; i < children.Count(); ++i)
            buttons.emplace_back(VarXmlNode(children.Item(i)));
    return true;
}

bool CommandWindow::SetDefinitionByName(WindowManager& manager, std::string_view definitionName)
{
    const WindowDef* def = manager.Definitions().Find(definitionName);
    return def && SetDefinition(manager, def->element);
}

bool CommandWindow::ApplyDefinition(WindowManager& manager)
{
    if (sourceElement.IsEmpty())
        return false;
    // Values are percent: x 50 and y 100 give Layout(0.5, 1.0).
    Layout(manager, static_cast<float>(ReadLayoutValue(sourceElement, "x")) * 0.01f,
           static_cast<float>(ReadLayoutValue(sourceElement, "y")) * 0.01f);
    return true;
}

HRESULT CommandWindow::Paint(GfxDevice* device, WindowManager& manager)
{
    // Painted once. Only dropping the texture (see Notify) makes it paint again, and with it
    // re-test the buttons' flags.
    if (!renderTexture.IsEmpty())
        return S_OK;
    if (font.empty())
        font = "default";
    TextureCanvas canvas;
    HRESULT result = PaintBackground(device, canvas, manager);
    if (FAILED(result))
        return result;
    DrawTagText(manager, title.c_str(), 8, 1);
    const GameState& game = manager.Host().Game();
    // Visibility is only re-tested here, so ButtonAt and DescribeParts use the flags as they stood
    // at the last paint.
    for (CommandButton& button : buttons)
        if (button.UpdateVisible(game))
            PaintButton(manager, canvas, button);
    return S_OK;
}

HRESULT CommandWindow::PaintButton(WindowManager& manager, Canvas& canvas, CommandButton& button)
{
    if (button.tex.empty()) {
        Rect extent;
        manager.Fonts().Measure(extent, font, button.label.c_str());
        // Only a point rect takes the measured label size; a rect with a size keeps it, and the
        // label is centred in it.
        button.rect.SizeIfEmpty(extent);
        return manager.Fonts().DrawText(font, button.label.c_str(), button.rect, AlignCentre, White);
    }
    // A system plane of that name, else a picture file.
    TexRect image = manager.Host().FindSystemPlane(button.tex);
    if (!image.texture) {
        // A picture file is shown whole: its source rect is the full texture.
        image.texture = manager.Host().PlaneFiles().ImageTexture(button.tex);
        if (!image.texture)
            return S_FALSE;
        image.x = 0;
        image.y = 0;
        image.w = static_cast<int>(image.texture->Width());
        image.h = static_cast<int>(image.texture->Height());
    }
    Rect source;
    source.SetPosSize(image.x, image.y, image.w, image.h);
    Rect size;
    size.SetExtent(image.w, image.h);
    button.rect.SizeIfEmpty(size);
    return canvas.DrawTextureRectStretched(image.texture, source, button.rect);
}

const CommandButton* CommandWindow::ButtonAt(int rx, int ry) const
{
    for (const CommandButton& button : buttons)
        if (button.enabled && button.visible && button.rect.Contains(rx, ry))
            return &button;
    return nullptr;
}

void CommandWindow::GetHoverRect(Rect& rect, WindowManager&, int rx, int ry)
{
    const CommandButton* button = ButtonAt(rx, ry);
    rect = button ? button->rect : Rect();
}

bool CommandWindow::OnLeftClick(int rx, int ry)
{
    const CommandButton* button = ButtonAt(rx, ry);
    if (!button || !events)
        return false;
    // Copies: the command may close or rebuild this very window.
    const std::string command = button->command;
    const std::string eventFile = button->eventFile;
    bool result = false;
    // With both set, the command runs before the event file, and the click counts as handled if
    // either one succeeds.
    if (!command.empty())
        result = events->RunSlashCommand(command);
    if (!eventFile.empty() && SUCCEEDED(events->RunFile(eventFile)))
        result = true;
    return result;
}

void CommandWindow::DescribeParts(WindowManager&, std::vector<WindowPart>& parts)
{
    for (const CommandButton& button : buttons)
        if (button.enabled && button.visible)
            parts.push_back({button.tex.empty() ? "button" : button.tex, button.label, button.rect.OffsetCopy(x, y)});
}

} // namespace vorn2
