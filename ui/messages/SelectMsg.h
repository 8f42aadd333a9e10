#pragma once

#include "ui/messages/MsgWindow.h"
#include "xml/XmlNode.h"

#include <vector>

namespace vorn2 {

// One answer of a question: its line in the balloon and the Com element
// whose children run when it is taken.
struct SelectChoice {
    XmlNode element;
    Rect rect;
    std::string msg;
    std::string flg;
};

// The balloon of the event command Msg: a message that a click closes, or a
// question whose choices (the Com children offered by their flags) each set
// a flag and run their own commands before the balloon closes. It blocks the
// event queue while open.
class SelectMsg : public MsgWindow {
public:
    static constexpr int ChoiceGap = 4;

    explicit SelectMsg(WindowManager& manager);

    const char* ClassName() const override { return "SelectMsg"; }
    bool OnMouse(WindowManager& manager, MouseEvent& event) override;
    HRESULT Paint(GfxDevice* device, WindowManager& manager) override;
    void GetHoverRect(Rect& rect, WindowManager& manager, int rx, int ry) override;
    void DescribeParts(WindowManager& manager, std::vector<WindowPart>& parts) override;
    bool ReadElement(const XmlNode& element) override;

    // Takes the choice under the cursor: sets its flag and runs its children.
    bool Choose(const MouseEvent& event);

    const Rect& ContentRect() const { return contentRect; }
    const std::vector<SelectChoice>& Choices() const { return choices; }

private:
    // Text and choices one below the other, as wide as the widest line, and
    // right of the face, centred against it.
    Rect Layout();

    Rect contentRect;
    std::vector<SelectChoice> choices;
};

} // namespace vorn2
