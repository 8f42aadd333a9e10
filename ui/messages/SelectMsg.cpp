/*
 * Reads a Msg element into a balloon whose choices come from its Com children, lays the choices
 * out under the text, paints everything once into the balloon texture, and on a click inside a
 * choice sets that choice's flag, runs its children through the event engine and closes.
 * ReadElement sets textRequired before the base read, then builds choices and contentRect; Paint
 * sizes the window from contentRect, so the read must come first. Choice rects are window-local
 * pixels, and Choose and DescribeParts convert them using the window position.
 */
#include "ui/messages/SelectMsg.h"

#include "events/EventEngine.h"
#include "graphics/Canvas.h"
#include "state/GameData.h"
#include "ui/WindowManager.h"
#include "xml/XmlNodeList.h"

#include <algorithm>

namespace vorn2 {

namespace {

// An empty list always passes (the splitter would make it one empty name).
bool FlagsPass(const GameState& state, const std::string& list, bool wanted)
{
    return list.empty() || state.TestFlags(list, wanted);
}

} // namespace

SelectMsg::SelectMsg(WindowManager& manager) : MsgWindow(manager) {}

bool SelectMsg::ReadElement(const XmlNode& element)
{
    XmlNodeList coms;
    coms.Select(element, "Com");
    const int count = coms.Count();
    // Set before the base read so that read sees it: when Com children exist, the balloon may have
    // no text.
    textRequired = count < 1;
    if (!MsgWindow::ReadElement(element))
        return false;
    choices.clear();
    GameState& state = owner.Host().Game();
    for (int i = 0; i < count; ++i) {
        XmlNode com = coms.Item(i);
        // A Com is offered only when its on list passes the flag test for set flags and its off
        // list passes the test for cleared flags.
        if (!FlagsPass(state, com.GetAttr("on"), true) || !FlagsPass(state, com.GetAttr("off"), false))
            continue;
        SelectChoice choice;
        choice.msg = com.GetAttr("msg");
        // A choice without text is dropped, since there would be nothing to click.
        if (choice.msg.empty())
            continue;
        choice.flg = com.GetAttr("flg");
        // The measured rect is moved in by the margin; Layout later widens it and moves it below
        // the text.
        choice.rect = MeasureText(choice.msg.c_str());
        choice.rect.Offset(Margin, Margin);
        choice.element = com;
        choices.push_back(std::move(choice));
    }
    contentRect = Layout();
    // The question sound plays whenever Com children exist, even when the flags filtered out all
    // of them.
    if (count > 0)
        owner.Host().PlaySound("question");
    return true;
}

Rect SelectMsg::Layout()
{
    // Example: text 100 wide and 20 high, choices 80 and 120 wide and 16 high: every line becomes
    // 120 wide, the gap makes the text 24 high, and the choices move down 24 and 40.
    Rect overall = textRect;
    int widest = textRect.Width();
    for (const SelectChoice& choice : choices)
        widest = std::max(widest, choice.rect.Width());
    textRect.right = textRect.left + widest;
    if (!choices.empty())
        textRect.bottom += ChoiceGap;
    int below = textRect.Height();
    for (SelectChoice& choice : choices) {
        choice.rect.right = choice.rect.left + widest;
        choice.rect.Offset(0, below);
        overall.Union(choice.rect);
        below += choice.rect.Height();
    }
    // The face rect is 2 pixels wider than the face. Text and choices move right by that width,
    // and down by however far the union moved the centre, so the content sits centred against the
    // face.
    TexRect face = FindFace();
    if (face.texture && face.h > 0) {
        Rect faceRect;
        faceRect.SetPosSize(Margin, Margin, face.w + 2, face.h);
        const int dx = face.w + 2;
        const int before = overall.Center().y;
        overall.Union(faceRect);
        const int dy = overall.Center().y - before;
        textRect.Offset(dx, dy);
        for (SelectChoice& choice : choices)
            choice.rect.Offset(dx, dy);
        overall.Union(textRect);
    }
    return overall;
}

HRESULT SelectMsg::Paint(GfxDevice* device, WindowManager& manager)
{
    if (!renderTexture.IsEmpty())
        return S_OK;
    if (fontName.empty())
        fontName = DefaultFont;
    // The window is the content plus one margin on every side.
    width = contentRect.Width() + 2 * Margin;
    height = contentRect.Height() + 2 * Margin;
    TextureCanvas canvas;
    HRESULT result = BeginBalloon(device, canvas);
    if (FAILED(result))
        return result;
    TexRect face = FindFace();
    // The face is centred vertically in the window.
    if (face.texture)
        canvas.DrawTexRect(face, static_cast<float>(Margin), static_cast<float>(height / 2 - face.h / 2));
    FontManager& fonts = manager.Fonts();
    fonts.DrawText(fontName, text.c_str(), textRect, 0, TextColour);
    for (const SelectChoice& choice : choices)
        fonts.DrawText(fontName, choice.msg.c_str(), choice.rect, 0, TextColour);
    canvas.End();
    return S_OK;
}

bool SelectMsg::OnMouse(WindowManager& manager, MouseEvent& event)
{
    // Without choices the balloon behaves as a plain message.
    if (choices.empty())
        return MsgWindow::OnMouse(manager, event);
    switch (event.type) {
    case MouseEventType::LeftDown:
    case MouseEventType::LeftDblClk:
        // A click outside every choice is consumed without closing.
        if (Choose(event))
            Notify(nullptr, manager, NotifyClose);
        return true;
    // A right double-click is consumed here rather than passed on to the base handler.
    case MouseEventType::RightDblClk:
        return true;
    default:
        return MsgWindow::OnMouse(manager, event);
    }
}

bool SelectMsg::Choose(const MouseEvent& event)
{
    // Screen coordinates become window-local ones to match the choice rects.
    const int rx = event.x - x;
    const int ry = event.y - y;
    for (const SelectChoice& choice : choices) {
        if (!choice.rect.Contains(rx, ry))
            continue;
        // The choice may close every window and so this one: keep what runs.
        XmlNode commands = choice.element;
        // The flag is set before the children run, so their commands can test it.
        if (!choice.flg.empty())
            owner.Host().Game().SetFlag(choice.flg, true);
        owner.Host().Events().RunChildren(commands);
        return true;
    }
    return false;
}

void SelectMsg::GetHoverRect(Rect& rect, WindowManager&, int rx, int ry)
{
    // The result is an empty rect when no choice lies under the window-local point.
    rect = Rect();
    for (const SelectChoice& choice : choices)
        if (choice.rect.Contains(rx, ry)) {
            rect = choice.rect;
            return;
        }
}

void SelectMsg::DescribeParts(WindowManager&, std::vector<WindowPart>& parts)
{
    for (size_t i = 0; i < choices.size(); ++i)
        parts.push_back(WindowPart{"choice" + std::to_string(i), choices[i].msg, choices[i].rect.OffsetCopy(x, y)});
}

} // namespace vorn2
