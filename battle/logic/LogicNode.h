#pragma once

// One compiled element of a behaviour program, and the compiler of elements.

#include "base/RefCounted.h"

#include <vector>

namespace vorn2 {

class LogicUnit;
class SkillTable;
class XmlNode;

// What compiling needs beside the element.
struct LogicContext {
    // Resolves the skill names of State and Action; without it no name is known.
    const SkillTable* skills = nullptr;
    // Elements nested deeper than this compile to nothing.
    static constexpr int MaxDepth = 500;
    int depth = 0;
    // The nodes compiled with this context.
    int compiled = 0;
};

// Nodes are shared by every unit running the same program and keep no state
// of a unit.
class LogicNode : public RefCounted {
public:
    // The node of the element's kind with its attributes and children read;
    // null for a name that is no element of the language (also text and
    // comments) and below the nesting limit.
    static RefPtr<LogicNode> Create(LogicContext& context, const XmlNode& element);

    // Reads the attributes and compiles the children; false when the
    // attributes are refused, which leaves the node without children.
    virtual bool Load(LogicContext& context, const XmlNode& element);
    // Runs the node for the unit. Evaluations nest, elements within script
    // answers within answers, and the stack holds only so many: past
    // MaxEvaluationDepth the node is false and the unit's program reports it.
    bool Evaluate(LogicUnit& unit);

    // True without children; otherwise every child runs, and the result is
    // whether any returned true.
    bool EvaluateChildren(LogicUnit& unit);

    const std::vector<RefPtr<LogicNode>>& Children() const { return children; }
    // Running the node may call the unit's script: it is a script call, or
    // holds one among the children it runs.
    bool CallsScripts() const { return callsScripts; }

    // Room for a program nested as deep as compiling allows, with answers.
    static constexpr int MaxEvaluationDepth = 2 * LogicContext::MaxDepth;

    // The work of one run of a unit's program (a step's pass or a trigger)
    // is bounded as a whole: answers that call their script more than once
    // would otherwise double the work at every level of nesting. A run
    // counts its evaluations and the nodes compiled from answers; past
    // MaxRunWork its script calls end at once. A tree of 511 calls takes
    // about 1,600.
    static constexpr int MaxRunWork = 16384;
    // Opens a run; runs opened inside it count into it.
    class Run {
    public:
        Run();
        ~Run();
        Run(const Run&) = delete;
        Run& operator=(const Run&) = delete;
    };
    static void CountWork(int amount);
    static bool IsRunWorkSpent();

protected:
    // What the node's kind does.
    virtual bool EvaluateNode(LogicUnit& unit) = 0;
    // False for the kinds that hand their children on to the unit's lists
    // and slots instead of running them.
    virtual bool RunsChildren() const { return true; }

    std::vector<RefPtr<LogicNode>> children;
    bool callsScripts = false;
};

} // namespace vorn2
