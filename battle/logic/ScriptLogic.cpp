// The script calls' answers and the compiled program texts scripts return.

#include "battle/logic/ScriptLogic.h"

#include "base/Text.h"
#include "base/Value.h"
#include "xml/XmlNode.h"

namespace vorn2 {

bool ScriptLogic::Evaluate(LogicUnit& unit, const std::string& answer)
{
    if (answer.empty())
        return true;
    if (!hasText || answer != text) {
        text = answer;
        hasText = true;
        compiled.Reset();
        ++compiles;
        XmlNode root;
        if (SUCCEEDED(root.LoadXml(Cp932ToUtf8(answer)))) {
            LogicContext fresh{context.skills};
            compiled = LogicNode::Create(fresh, root);
            LogicNode::CountWork(fresh.compiled);
        }
    }
    // Held here: a unit reaching this node again with another answer replaces it.
    const RefPtr<LogicNode> node = compiled;
    return !node || node->Evaluate(unit);
}

bool ScriptLogic::UseAnswer(LogicNode& node, LogicUnit& unit, const Value& answer)
{
    switch (answer.GetKind()) {
    case Value::Kind::Bool: {
        bool yes = true;
        answer.ToBool(yes);
        if (!yes)
            return false;
        break;
    }
    case Value::Kind::Text:
        if (!Evaluate(unit, answer.AsText()))
            return false;
        break;
    default:
        break;
    }
    return node.EvaluateChildren(unit);
}

} // namespace vorn2
