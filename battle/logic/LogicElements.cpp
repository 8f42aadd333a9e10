// The elements of the behaviour language and the compiler that picks them by name.

#include "base/NameRegistry.h"
#include "base/Value.h"
#include "battle/logic/Logic.h"
#include "battle/logic/LogicNode.h"
#include "battle/logic/LogicUnit.h"
#include "battle/logic/ScriptLogic.h"
#include "data/SkillTable.h"
#include "xml/XmlNode.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace vorn2 {

namespace {

// Builds the nodes of the behaviour language from XML elements and gives each its step-time
// behaviour. Create picks a class by element name through MakeNode and calls its Load, which reads
// attributes and compiles the children one level deeper in the shared LogicContext. At run time
// Once, Logic, Job and Trigger only register their children or themselves with the unit's Logic.
// Condition nodes run EvaluateChildren when they hold, action nodes start unit actions, and script
// nodes pass the script's answer to ScriptLogic. StateSpecial is the action state matching the
// "waza" slot.
constexpr int32_t StateSpecial = 5;

// The action slots of the character definitions, which are also the unit's action states.
int32_t ActionSlot(std::string_view name)
{
    // A word's index is its slot: "stop" is 0, "waza" is 5 (StateSpecial) and "dead" is 7. The
    // spelling "damege" must match the attribute text exactly, and any other word gives -1.
    constexpr std::array<std::string_view, 8> names = {"stop", "wait", "attack", "move",
                                                       "damege", "waza", "recover", "dead"};
    for (size_t slot = 0; slot < names.size(); ++slot) {
        if (name == names[slot])
            return static_cast<int32_t>(slot);
    }
    return -1;
}

// Without a skill table every name gives NotFound.
int32_t SkillId(const LogicContext& context, const std::string& name)
{
    return context.skills ? context.skills->Names().Find(name) : NameRegistry::NotFound;
}

// The "/"-separated words of an attribute; none for an empty one.
std::vector<std::string> SplitWords(const std::string& text)
{
    // Empty words between slashes are kept: "a//b" gives "a", "", "b", and "a/" gives "a", "".
    std::vector<std::string> words;
    if (text.empty())
        return words;
    size_t start = 0;
    for (size_t slash = text.find('/');; slash = text.find('/', start)) {
        // Once slash is npos, substr takes the rest of the text. For "hp/mp", slash 2 gives "hp",
        // start becomes 3, the next find gives npos, and substr(3) gives "mp" before the loop
        // breaks.
        words.push_back(text.substr(start, slash - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return words;
}

// Logic and Once: the children start running from the once-list.
class OnceNode final : public LogicNode {
public:
    // Children are only appended to the once-list, never evaluated here, because RunsChildren is
    // false. Run's once pass reaches them, in this same pass if it is running now.
    bool EvaluateNode(LogicUnit& unit) override
    {
        for (const RefPtr<LogicNode>& child : children)
            unit.Program().AddOnce(child.Get());
        return true;
    }
    bool RunsChildren() const override { return false; }
};

class JobNode final : public LogicNode {
public:
    // Same as OnceNode, but children go to the job-list, where Run runs them every step.
    bool EvaluateNode(LogicUnit& unit) override
    {
        for (const RefPtr<LogicNode>& child : children)
            unit.Program().AddJob(child.Get());
        return true;
    }
    bool RunsChildren() const override { return false; }
};

class TriggerNode final : public LogicNode {
public:
    bool Load(LogicContext& context, const XmlNode& element) override
    {
        // An unknown "type" gives slot 0, and then the children are not compiled at all.
        slot = LogicTriggerSlot(element.GetAttr("type"));
        return slot != 0 && LogicNode::Load(context, element);
    }
    bool EvaluateNode(LogicUnit& unit) override
    {
        // The node registers itself rather than its children, because Fire runs the children of
        // the slot's node.
        unit.Program().SetTrigger(slot, this);
        return true;
    }
    bool RunsChildren() const override { return false; }

private:
    int slot = 0;
};

class ScriptNode final : public LogicNode {
public:
    bool Load(LogicContext&, const XmlNode& element) override
    {
        language = element.GetAttr("lang");
        code = element.GetText();
        // Both a language and non-empty code are needed. At run time AddScript replaces the unit's
        // engine with one holding only this code.
        return !language.empty() && !code.empty();
    }
    bool EvaluateNode(LogicUnit& unit) override { return unit.Program().AddScript(language, code); }

private:
    std::string language;
    std::string code;
};

class StateNode final : public LogicNode {
public:
    bool Load(LogicContext& context, const XmlNode& element) override
    {
        state = ActionSlot(element.GetAttr("act"));
        const std::string special = element.GetAttr("special");
        // "special" overrides "act": state becomes 5 and the skill is looked up by name. A skill
        // id not above 0 (no table or unknown name) leaves only the state tested.
        if (!special.empty()) {
            state = StateSpecial;
            skillId = SkillId(context, special);
        }
        return LogicNode::Load(context, element);
    }
    bool EvaluateNode(LogicUnit& unit) override
    {
        // State -1 (no "act" or an unknown word) matches every action state.
        if (state != -1 && state != unit.ActionState())
            return false;
        if (skillId > 0 && skillId != unit.SpecialSkillId())
            return false;
        return EvaluateChildren(unit);
    }

private:
    int32_t state = -1;
    int32_t skillId = 0;
};

// Hp and Mp: the children run while the share of the maximum is at most the
// threshold, or above it when reversed.
class ShareNode final : public LogicNode {
public:
    enum class Of { Hp, Mp };
    explicit ShareNode(Of of) : of(of) {}

    bool Load(LogicContext& context, const XmlNode& element) override
    {
        // "p" is a percentage: p="30" gives 0.3. A unit with HpNow 25 of HpMax 100 has ratio 0.25
        // <= 0.3, so the children run. With rev="1" they run only above 0.3.
        threshold = element.GetAttrFloat("p") * 0.01f;
        reverse = element.GetAttrInt("rev") != 0;
        return LogicNode::Load(context, element);
    }
    bool EvaluateNode(LogicUnit& unit) override
    {
        const float maximum = of == Of::Hp ? unit.HpMax() : unit.MpMax();
        // A zero or negative maximum counts as true without running the children, and this also
        // keeps the division below from using it.
        if (maximum <= 0.0f)
            return true;
        const float ratio = (of == Of::Hp ? unit.HpNow() : unit.MpNow()) / maximum;
        const bool holds = reverse ? ratio > threshold : ratio <= threshold;
        return holds && EvaluateChildren(unit);
    }

private:
    Of of;
    float threshold = 0.0f;
    bool reverse = false;
};

class InBattleNode final : public LogicNode {
public:
    bool EvaluateNode(LogicUnit& unit) override { return unit.IsEngaged() && EvaluateChildren(unit); }
};

class ActOkNode final : public LogicNode {
public:
    bool EvaluateNode(LogicUnit& unit) override
    {
        // The gauge must be at least GaugeFull and the unit not busy before any child runs.
        return unit.ActionGauge() >= LogicUnit::GaugeFull && !unit.IsBusy() && EvaluateChildren(unit);
    }
};

class RangeNode final : public LogicNode {
public:
    bool Load(LogicContext& context, const XmlNode& element) override
    {
        const float enemy = element.GetAttrFloat("enemy");
        // Distances are compared squared, so enemy="5" is stored as 25. A value of 0 or a missing
        // one turns the distance test off.
        distanceSq = enemy * enemy;
        hit = element.GetAttrInt("hit") != 0;
        return LogicNode::Load(context, element);
    }
    bool EvaluateNode(LogicUnit& unit) override
    {
        // A unit with no HP left counts as true and runs no children.
        if (unit.HpNow() <= 0.0f)
            return true;
        if (hit && !unit.CanReachNearestEnemy())
            return false;
        if (distanceSq > 0.0f) {
            float nearest = 0.0f;
            // False also when the unit finds no nearest enemy.
            if (!unit.NearestEnemyDistanceSq(nearest) || nearest > distanceSq)
                return false;
        }
        return EvaluateChildren(unit);
    }

private:
    float distanceSq = 0.0f;
    bool hit = false;
};

class ChoiceNode final : public LogicNode {
public:
    bool EvaluateNode(LogicUnit& unit) override
    {
        // An empty Choice is true. Otherwise the first child that evaluates true ends it, later
        // children are not evaluated, and it is false when none does.
        if (children.empty())
            return true;
        for (const RefPtr<LogicNode>& child : children) {
            if (child->Evaluate(unit))
                return true;
        }
        return false;
    }
};

class DefaultNode final : public LogicNode {
public:
    bool EvaluateNode(LogicUnit& unit) override
    {
        unit.DefaultBehaviour();
        return true;
    }
};

class ActionNode final : public LogicNode {
public:
    bool Load(LogicContext& context, const XmlNode& element) override
    {
        type = ActionSlot(element.GetAttr("type"));
        // Only stop, attack, waza, recover and dead load. Wait, move, damege and unknown words set
        // type -1 and refuse the element.
        switch (type) {
        case Stop:
        case Attack:
        case Recover:
        case Dead:
            return LogicNode::Load(context, element);
        case Waza:
            skillId = SkillId(context, element.GetAttr("waza"));
            // The waza needs a skill id of at least 1, so a missing table or name refuses it.
            return skillId >= 1 && LogicNode::Load(context, element);
        default:
            type = -1;
            return false;
        }
    }
    bool EvaluateNode(LogicUnit& unit) override
    {
        // Nothing is started for a unit without HP, and the node counts as true without its
        // children.
        if (unit.HpNow() <= 0.0f)
            return true;
        switch (type) {
        case Stop:
            if (unit.IsBusy())
                return false;
            unit.ToIdle();
            break;
        case Attack:
            if (unit.IsBusy())
                return false;
            unit.StartAttack();
            break;
        case Waza:
            // A special is refused while the unit is already in its special state or when
            // StartSpecial fails. It uses the unit's own attack level for that skill.
            if (unit.ActionState() == StateSpecial ||
                !unit.StartSpecial(skillId, unit.AttackSkillLevel(skillId)))
                return false;
            break;
        case Recover:
            if (unit.IsBusy())
                return false;
            unit.StartRest();
            break;
        case Dead:
            // Dead is the only action started without checking IsBusy.
            unit.SelfDestruct();
            break;
        default:
            // Type -1, left by a refused Load, counts as true without children.
            return true;
        }
        return EvaluateChildren(unit);
    }

private:
    enum : int32_t { Stop = 0, Attack = 2, Waza = 5, Recover = 6, Dead = 7 };
    int32_t type = -1;
    int32_t skillId = 0;
};

class ExtraAttackNode final : public LogicNode {
public:
    bool Load(LogicContext& context, const XmlNode& element) override
    {
        itemId = element.GetAttrInt("wep");
        return itemId > 0 && LogicNode::Load(context, element);
    }
    bool EvaluateNode(LogicUnit& unit) override
    {
        // The extra item must be selected before StartAttack so the attack uses it. A busy unit or
        // a refused item gives false with nothing started.
        if (unit.IsBusy() || !unit.SelectExtra(itemId))
            return false;
        unit.StartAttack();
        return EvaluateChildren(unit);
    }

private:
    int32_t itemId = 0;
};

// Its children are event commands, run by the event engine.
class EventNode final : public LogicNode {
public:
    bool Load(LogicContext&, const XmlNode& element) override
    {
        // The element itself is kept for the event engine. LogicNode::Load is not called, so its
        // children are never compiled as logic nodes and loading always succeeds.
        commands = element;
        return true;
    }
    bool EvaluateNode(LogicUnit& unit) override { return unit.RunEventChildren(commands); }

private:
    XmlNode commands;
};

// The elements that ask the unit's script and act on the answer.
class ScriptCallNode : public LogicNode {
public:
    // Every element derived from this class sets callsScripts.
    explicit ScriptCallNode(const LogicContext& context) : answers(context) { callsScripts = true; }

protected:
    // A call that waits for a later step holds the once-list node it runs
    // in: its children run with the answer it gives then.
    bool Use(LogicUnit& unit, const Value& answer)
    {
        // While the once-list node's calls wait, Use gives true without passing the answer to
        // ScriptLogic. Per Run, the node stays and its children run with a later answer.
        return unit.Program().OnceCallWaits() || answers.UseAnswer(*this, unit, answer);
    }

private:
    ScriptLogic answers;
};

class EvalNode final : public ScriptCallNode {
public:
    using ScriptCallNode::ScriptCallNode;

    bool Load(LogicContext& context, const XmlNode& element) override
    {
        // Eval reads its expression from "func", not from a "text" or "expr" attribute.
        expression = element.GetAttr("func");
        return !expression.empty() && LogicNode::Load(context, element);
    }
    bool EvaluateNode(LogicUnit& unit) override
    {
        return Use(unit, unit.Program().EvalScript(expression));
    }

private:
    std::string expression;
};

class FunctionNode final : public ScriptCallNode {
public:
    using ScriptCallNode::ScriptCallNode;

    bool Load(LogicContext& context, const XmlNode& element) override
    {
        function = element.GetAttr("name");
        variables = SplitWords(element.GetAttr("params"));
        // Unknown "data" words are dropped silently, and the order of the known ones is kept.
        for (const std::string& word : SplitWords(element.GetAttr("data"))) {
            const DataKind kind = KindOf(word);
            if (kind != DataKind::None)
                data.push_back(kind);
        }
        return !function.empty() && LogicNode::Load(context, element);
    }
    bool EvaluateNode(LogicUnit& unit) override
    {
        std::vector<Value> arguments;
        // Data values come first, then "params" variables. data="id/time" with params="x" calls
        // function(UnitId, GameMilliseconds, Variable("x")).
        arguments.reserve(data.size() + variables.size());
        for (DataKind kind : data)
            arguments.push_back(DataOf(unit, kind));
        for (const std::string& name : variables)
            arguments.push_back(unit.Variable(name));
        return Use(unit, unit.Program().CallScript(function, arguments));
    }

private:
    enum class DataKind { None, Id, Name, Time, Army };

    static DataKind KindOf(std::string_view word)
    {
        if (word == "id")
            return DataKind::Id;
        if (word == "name")
            return DataKind::Name;
        if (word == "time")
            return DataKind::Time;
        return word == "army" ? DataKind::Army : DataKind::None;
    }
    static Value DataOf(LogicUnit& unit, DataKind kind)
    {
        switch (kind) {
        case DataKind::Id:
            return Value(unit.UnitId());
        case DataKind::Name:
            return Value(unit.UnitPersonName());
        case DataKind::Time:
            return Value(unit.GameMilliseconds());
        case DataKind::Army:
            return Value(unit.ArmyName());
        case DataKind::None:
            break;
        }
        return Value();
    }

    std::string function;
    std::vector<std::string> variables;
    std::vector<DataKind> data;
};

class CharaInfoNode final : public ScriptCallNode {
public:
    using ScriptCallNode::ScriptCallNode;

    bool Load(LogicContext& context, const XmlNode& element) override
    {
        function = element.GetAttr("func");
        properties = SplitWords(element.GetAttr("base"));
        // At least one "base" property is required, along with "func".
        return !function.empty() && !properties.empty() && LogicNode::Load(context, element);
    }
    bool EvaluateNode(LogicUnit& unit) override
    {
        std::vector<Value> arguments;
        arguments.reserve(properties.size());
        // Arguments follow the order of the "base" words, each read from the unit's member
        // properties.
        for (const std::string& name : properties)
            arguments.push_back(unit.MemberProperty(name));
        return Use(unit, unit.Program().CallScript(function, arguments));
    }

private:
    std::string function;
    std::vector<std::string> properties;
};

RefPtr<LogicNode> MakeNode(const LogicContext& context, std::string_view name)
{
    if (name == "State")
        return new StateNode;
    if (name == "Hp")
        return new ShareNode(ShareNode::Of::Hp);
    if (name == "Mp")
        return new ShareNode(ShareNode::Of::Mp);
    if (name == "Choice")
        return new ChoiceNode;
    if (name == "Default")
        return new DefaultNode;
    if (name == "Action")
        return new ActionNode;
    if (name == "Function")
        return new FunctionNode(context);
    if (name == "Eval")
        return new EvalNode(context);
    if (name == "Event")
        return new EventNode;
    if (name == "InBattle")
        return new InBattleNode;
    if (name == "ActOk")
        return new ActOkNode;
    if (name == "Range")
        return new RangeNode;
    // "Once" and "Logic" build the same node, so a program's root behaves like a Once.
    if (name == "Once" || name == "Logic")
        return new OnceNode;
    if (name == "ExtraAttack")
        return new ExtraAttackNode;
    if (name == "CharaInfo")
        return new CharaInfoNode(context);
    if (name == "Trigger")
        return new TriggerNode;
    if (name == "Job")
        return new JobNode;
    if (name == "Script")
        return new ScriptNode;
    // An unknown element name gives a null node, which Create passes on without counting it.
    return RefPtr<LogicNode>();
}

} // namespace

RefPtr<LogicNode> LogicNode::Create(LogicContext& context, const XmlNode& element)
{
    std::string name;
    // An element without a name, or one nested at MaxDepth, gives a null node and stops compiling
    // that branch.
    if (FAILED(element.GetName(name)) || context.depth >= LogicContext::MaxDepth)
        return RefPtr<LogicNode>();
    RefPtr<LogicNode> node = MakeNode(context, name);
    if (node) {
        // Depth is raised only around Load, so the nested Create calls made while loading children
        // see one level more, and siblings see the same level.
        ++context.compiled;
        ++context.depth;
        node->Load(context, element);
        --context.depth;
    }
    return node;
}

} // namespace vorn2
