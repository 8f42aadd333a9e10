/*
 * Extends a title window with lines that report a battle's rewards. The constructor copies the
 * battle result values from the host, so later changes to the battle result do not reach the
 * window. ReadElement first reads the title itself, then turns each Result child into a line
 * through BuildLine and appends the non-empty lines to msg under the title text.
 */
#include "ui/messages/ResultWindow.h"

#include "data/ItemTable.h"
#include "state/GameData.h"
#include "ui/WindowManager.h"
#include "xml/XmlNode.h"
#include "xml/XmlNodeList.h"

#include <cstdio>

namespace vorn2 {

namespace {

// printf into a buffer as large as the text needs: no value is cut.
template <typename... Args>
std::string Format(const char* format, Args... args)
{
    // A null buffer makes snprintf return only the length needed; an error or empty output gives
    // an empty string.
    int size = std::snprintf(nullptr, 0, format, args...);
    if (size <= 0)
        return std::string();
    // One extra byte holds the terminator that snprintf writes, and the resize then trims it off.
    std::string text(static_cast<size_t>(size) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, args...);
    text.resize(static_cast<size_t>(size));
    return text;
}

std::string MoneyLine(const std::string& label, int32_t amount, const std::string& money)
{
    // %6d pads the amount to six columns: label "Medical ", amount 120 and money "G" give "Medical
    // 120 G ".
    return Format("%s %6d %s ", label.c_str(), static_cast<int>(amount), money.c_str());
}

} // namespace

ResultWindow::ResultWindow(WindowManager& manager) : TitleWindow(manager), values(manager.Host().Battle().Result())
{}

std::string ResultWindow::BuildLine(const XmlNode& child, const BattleResultValues& values, const std::string& money,
                                    const ItemTable& items)
{
    const std::string type = child.GetAttr("type");
    const std::string given = child.GetAttr("msg");
    // A msg attribute replaces the default label; for type msg it is the whole line.
    auto label = [&given](const char* fallback) { return given.empty() ? std::string(fallback) : given; };
    if (type == "medical")
        return MoneyLine(label("Medical "), values.medical, money);
    if (type == "ko")
        return MoneyLine(label("KO Bounus"), values.ko, money);
    // A zero bonus gives no line, which ReadElement skips.
    if (type == "bonus")
        return values.bonus == 0 ? std::string() : MoneyLine(label("Bounus"), values.bonus, money);
    if (type == "combo")
        return Format("%s%4d ", label("MaxCombo ").c_str(), static_cast<int>(values.combo));
    if (type == "msg")
        return given;
    // Each item id is looked up in the table; lines are joined by newlines and each ends in a
    // space, and no items give an empty line.
    if (type == "items") {
        std::string line;
        for (size_t i = 0; i < values.items.size(); ++i) {
            if (i > 0)
                line += '\n';
            line += items.Get(values.items[i]).str;
            line += ' ';
        }
        return line;
    }
    return std::string();
}

bool ResultWindow::ReadElement(const XmlNode& element)
{
    if (!TitleWindow::ReadElement(element))
        return false;
    XmlNodeList children;
    children.Select(element, "Result");
    const std::string& money = owner.Host().Game().Settings().moneyLabel;
    bool appended = false;
    for (int i = 0; i < children.Count(); ++i) {
        std::string line = BuildLine(children.Item(i), values, money, owner.Host().Items());
        if (line.empty())
            continue;
        // Each line is preceded by a newline, so the first starts below the title text.
        msg += '\n';
        msg += line;
        appended = true;
    }
    // With two Result children that both give empty lines the read fails; with no Result children
    // the title alone is enough.
    return children.Count() == 0 || appended;
}

} // namespace vorn2
