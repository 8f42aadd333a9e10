#pragma once

#include "ui/messages/TitleWindow.h"
#include "ui/WindowHost.h"

namespace vorn2 {

class ItemTable;

// A title that lists the battle's rewards under its text, as they stood
// when the window was made.
class ResultWindow : public TitleWindow {
public:
    explicit ResultWindow(WindowManager& manager);

    // False when the element has Result children and none gave a line.
    bool ReadElement(const XmlNode& element) override;

    // The line of one Result child; empty when it shows nothing.
    static std::string BuildLine(const XmlNode& child, const BattleResultValues& values, const std::string& money,
                                 const ItemTable& items);

private:
    BattleResultValues values;
};

} // namespace vorn2
