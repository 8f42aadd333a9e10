// The base of compiled program elements: compiling and running the children.

#include "battle/logic/LogicNode.h"

#include "xml/XmlNodeList.h"

namespace vorn2 {

bool LogicNode::Load(LogicContext& context, const XmlNode& element)
{
    XmlNodeList nodes;
    nodes.ChildNodes(element);
    children.clear();
    children.reserve(static_cast<size_t>(nodes.Count()));
    for (int n = 0; n < nodes.Count(); ++n) {
        RefPtr<LogicNode> child = Create(context, nodes.Item(n));
        if (child)
            children.push_back(std::move(child));
    }
    return true;
}

bool LogicNode::EvaluateChildren(LogicUnit& unit)
{
    if (children.empty())
        return true;
    bool any = false;
    for (const RefPtr<LogicNode>& child : children)
        any = child->Evaluate(unit) || any;
    return any;
}

} // namespace vorn2
