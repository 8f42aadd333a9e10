/*
 * Turns the text of an input file into a list of events ordered by frame. ParseInputScript splits
 * the text into lines, drops carriage returns, blank lines and '#' lines, and passes each
 * remaining line to ParseLine. ParseLine takes words off the front with NextWord and checks each
 * number with ParseInt. The first bad line ends the parse with its line number in the error. On
 * success the events are stably sorted, so events of one frame keep their file order.
 */
#include "tools/harness/InputScript.h"

#include "platform/MouseEvent.h"

#include <algorithm>
#include <charconv>
#include <sstream>
#include <string_view>

namespace vorn2 {

namespace {

// The whole view must be the number. from_chars stops at the first character that is not part of
// the number, so the ptr == end test rejects "12x". An empty view fails because from_chars finds
// no digits. from_chars also refuses a leading '+'.
bool ParseInt(std::string_view text, int& value)
{
    const char* end = text.data() + text.size();
    auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end;
}

// Splits off the next word; the rest keeps everything after the blanks that follow it.
std::string_view NextWord(std::string_view& rest)
{
    // If only blanks are left, rest is emptied and an empty word comes back. ParseInt then rejects
    // that word, which is how a missing field is caught.
    size_t start = rest.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
        rest = {};
        return {};
    }
    rest.remove_prefix(start);
    // find_first_of gives npos when the word runs to the end of the view; min turns that into
    // rest.size().
    size_t end = std::min(rest.find_first_of(" \t"), rest.size());
    std::string_view word = rest.substr(0, end);
    rest.remove_prefix(end);
    // The blanks after the word are skipped here, so callers can test rest.empty() to find extra
    // words. For "65 repeat " the second call returns "repeat" and leaves rest empty.
    size_t next = rest.find_first_not_of(" \t");
    rest.remove_prefix(next == std::string_view::npos ? rest.size() : next);
    return word;
}

bool ParseLine(std::string_view line, InputEvent& event, std::string& fault)
{
    std::string_view rest = line;
    std::string_view frame = NextWord(rest);
    // The frame is the first word of every kind of line; a negative frame such as "-1" parses as a
    // number and is rejected here.
    if (!ParseInt(frame, event.frame) || event.frame < 0) {
        fault = "the frame must be a number from 0";
        return false;
    }
    std::string_view kind = NextWord(rest);
    if (kind == "mouse") {
        event.kind = InputEvent::Kind::Mouse;
        // Each field reads its own word, so a missing Y gives an empty word and fails. The
        // rest.empty() test rejects any word after Y.
        if (!ParseInt(NextWord(rest), event.mouseType) || !ParseInt(NextWord(rest), event.x) ||
            !ParseInt(NextWord(rest), event.y) || !rest.empty()) {
            fault = "expected: FRAME mouse TYPE X Y";
            return false;
        }
        // The range comes from the first and last MouseEventType values; the fault text gives the
        // same range as numbers.
        if (event.mouseType < static_cast<int>(MouseEventType::None) ||
            event.mouseType > static_cast<int>(MouseEventType::WheelDown)) {
            fault = "the mouse event type must be 0 to 11";
            return false;
        }
        return true;
    }
    if (kind == "key") {
        event.kind = InputEvent::Kind::Key;
        // The key must be 1 to 255: "0" and "256" both fail.
        const bool parsed = ParseInt(NextWord(rest), event.key) && event.key > 0 && event.key <= 255;
        const std::string_view flag = NextWord(rest);
        // The flag word is optional. An empty flag leaves repeat false and passes; any other word,
        // such as "rep", fails below.
        event.repeat = flag == "repeat";
        if (!parsed || !rest.empty() || (!flag.empty() && !event.repeat)) {
            fault = "expected: FRAME key VK (1 to 255) [repeat]";
            return false;
        }
        return true;
    }
    if (kind == "drop") {
        event.kind = InputEvent::Kind::Drop;
        // NextWord has already removed the leading blanks, so only trailing blanks, tabs and a
        // stray '\r' are cut. Blanks inside the path are kept: "3 drop Save/a b.sav  " gives
        // "Save/a b.sav".
        size_t end = rest.find_last_not_of(" \t\r");
        if (end == std::string_view::npos) {
            fault = "expected: FRAME drop PATH";
            return false;
        }
        event.path = std::string(rest.substr(0, end + 1));
        return true;
    }
    fault = "the event must be mouse, key or drop";
    return false;
}

} // namespace

bool ParseInputScript(const std::string& text, std::vector<InputEvent>& events, std::string& error)
{
    events.clear();
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        // Dropping the '\r' lets files with CRLF line endings parse like LF files.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t first = line.find_first_not_of(" \t");
        // A line counts as a comment only when its first non-blank character is '#'. A '#' later
        // in the line is parsed as part of the event.
        if (first == std::string::npos || line[first] == '#')
            continue;
        InputEvent event;
        std::string fault;
        if (!ParseLine(line, event, fault)) {
            // number counts every line read, including skipped blank and comment lines, so it
            // matches the line in the file.
            error = "line " + std::to_string(number) + ": " + fault;
            return false;
        }
        events.push_back(std::move(event));
    }
    // stable_sort keeps the file order among events of the same frame; a plain sort could swap a
    // key press and the mouse event before it.
    std::stable_sort(events.begin(), events.end(),
                     [](const InputEvent& a, const InputEvent& b) { return a.frame < b.frame; });
    return true;
}

} // namespace vorn2
