// The base of compiled program elements: compiling and running the children.

#include "battle/logic/LogicNode.h"

#include "battle/logic/Logic.h"
#include "battle/logic/LogicUnit.h"
#include "xml/XmlNodeList.h"

namespace vorn2 {

namespace {

// Evaluations running inside one another, on the main thread.
int evaluationDepth = 0;
// Runs open inside one another, and the work of the outermost so far.
int openRuns = 0;
int runWork = 0;

class DepthGuard {
public:
    DepthGuard() { ++evaluationDepth; }
    ~DepthGuard() { --evaluationDepth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};

} // namespace

LogicNode::Run::Run()
{
    if (openRuns++ == 0)
        runWork = 0;
}

LogicNode::Run::~Run()
{
    --openRuns;
}

void LogicNode::CountWork(int amount)
{
    runWork += amount;
}

bool LogicNode::IsRunWorkSpent()
{
    return runWork > MaxRunWork;
}

bool LogicNode::Load(LogicContext& context, const XmlNode& element)
{
    XmlNodeList nodes;
    nodes.ChildNodes(element);
    children.clear();
    children.reserve(static_cast<size_t>(nodes.Count()));
    for (int n = 0; n < nodes.Count(); ++n) {
        RefPtr<LogicNode> child = Create(context, nodes.Item(n));
        if (child) {
            callsScripts = callsScripts || (RunsChildren() && child->callsScripts);
            children.push_back(std::move(child));
        }
    }
    return true;
}

bool LogicNode::Evaluate(LogicUnit& unit)
{
    if (evaluationDepth >= MaxEvaluationDepth) {
        unit.Program().ReportTooDeep();
        return false;
    }
    // An evaluation outside any run is a run of its own.
    if (openRuns == 0 && evaluationDepth == 0)
        runWork = 0;
    ++runWork;
    DepthGuard guard;
    return EvaluateNode(unit);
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
