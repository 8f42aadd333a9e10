#pragma once

// What the script calls of a program do with a script's answer, and the
// compiled form of the last program text a script returned.

#include "base/RefCounted.h"
#include "battle/logic/LogicNode.h"

#include <string>

namespace vorn2 {

class LogicUnit;
class Value;

// Shared like the node that holds it: one text and its compiled node.
class ScriptLogic {
public:
    explicit ScriptLogic(const LogicContext& compiling) : context{compiling.skills} {}

    // An empty text is no objection (true). A new text is compiled (once for
    // as long as it stays the answer) and its node runs for the unit; a text
    // that is no program is no objection either.
    bool Evaluate(LogicUnit& unit, const std::string& text);

    // The answer of a script call: false stops the node; a text runs as a
    // program and stops the node when that fails; anything else, the empty
    // value of a failed call too, lets the node's children decide.
    bool UseAnswer(LogicNode& node, LogicUnit& unit, const Value& answer);

    // How many texts have been compiled.
    int CompileCount() const { return compiles; }

private:
    LogicContext context;
    std::string text;
    RefPtr<LogicNode> compiled;
    bool hasText = false;
    int compiles = 0;
};

} // namespace vorn2
