// A behaviour program: its version rule, loading, the step and the triggers.

#include "battle/logic/Logic.h"

#include "base/Value.h"
#include "platform/DataPath.h"
#include "xml/XmlNode.h"

#include <cstdint>
#include <limits>

namespace vorn2 {

namespace {

constexpr std::array<const char*, LogicTriggerCount + 1> TriggerNames = {
    "", "dead", "levup", "revive", "potion", "avoid", "counter", "antimagic"};

// One "."-separated part of a version as a whole number within [0, limit].
bool ReadVersionPart(std::string_view text, int32_t limit, int32_t& value)
{
    value = 0;
    if (text.empty())
        return true;
    return TextToInt32(text, value) && value >= 0 && value <= limit;
}

} // namespace

bool LogicVersion::Parse(std::string_view text, LogicVersion& version)
{
    version = LogicVersion();
    std::array<std::string_view, 3> parts;
    for (size_t n = 0; n < parts.size() && !text.empty(); ++n) {
        const size_t dot = n + 1 < parts.size() ? text.find('.') : std::string_view::npos;
        parts[n] = text.substr(0, dot);
        text = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    }
    int32_t major = 0;
    int32_t minor = 0;
    int32_t patch = 0;
    if (!ReadVersionPart(parts[0], std::numeric_limits<uint8_t>::max(), major) ||
        !ReadVersionPart(parts[1], std::numeric_limits<uint8_t>::max(), minor) ||
        !ReadVersionPart(parts[2], std::numeric_limits<uint16_t>::max(), patch))
        return false;
    version = {static_cast<uint8_t>(major), static_cast<uint8_t>(minor), static_cast<uint16_t>(patch)};
    return true;
}

bool LogicVersion::IsSupported() const
{
    if (major != SupportedLogicVersion.major)
        return major < SupportedLogicVersion.major;
    return minor <= SupportedLogicVersion.minor;
}

std::string LogicVersion::ToText() const
{
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

int LogicTriggerSlot(std::string_view name)
{
    for (int slot = 1; slot <= LogicTriggerCount; ++slot) {
        if (name == TriggerNames[static_cast<size_t>(slot)])
            return slot;
    }
    return 0;
}

const char* LogicTriggerName(int slot)
{
    return slot >= 1 && slot <= LogicTriggerCount ? TriggerNames[static_cast<size_t>(slot)] : "";
}

bool Logic::LoadFile(LogicContext& context, std::string_view name)
{
    // Names come from the data: only files inside Logic/ are programs.
    if (!IsScriptDataPath(name))
        return false;
    XmlNode root;
    if (FAILED(root.Load("Logic/" + std::string(name) + ".xml")))
        return false;
    return LoadRoot(context, root);
}

bool Logic::LoadRoot(LogicContext& context, const XmlNode& root)
{
    LogicVersion read;
    if (!LogicVersion::Parse(root.GetAttr("ver"), read) || !read.IsSupported())
        return false;
    version = read;
    AddOnce(LogicNode::Create(context, root).Get());
    hasProgram = !once.empty();
    return hasProgram;
}

void Logic::CopyProgram(const Logic& program)
{
    script = program.script;
    once = program.once;
    jobs = program.jobs;
    triggers = program.triggers;
    hasProgram = program.hasProgram;
    version = program.version;
}

bool Logic::Run(LogicUnit& unit)
{
    for (auto at = once.begin(); at != once.end();) {
        // Held here: the node may leave every list while it runs.
        const RefPtr<LogicNode> node = *at;
        if (node->Evaluate(unit))
            at = once.erase(at);
        else
            ++at;
    }
    for (auto at = jobs.begin(); at != jobs.end(); ++at) {
        const RefPtr<LogicNode> node = *at;
        node->Evaluate(unit);
    }
    return true;
}

bool Logic::AddOnce(LogicNode* node)
{
    if (!node)
        return false;
    once.emplace_back(node);
    return true;
}

bool Logic::AddJob(LogicNode* node)
{
    if (!node)
        return false;
    jobs.emplace_back(node);
    return true;
}

bool Logic::SetTrigger(int slot, LogicNode* node)
{
    if (!IsTriggerSlot(slot) || !node)
        return false;
    triggers[static_cast<size_t>(slot)] = node;
    return true;
}

bool Logic::Fire(int slot, LogicUnit& unit)
{
    if (!IsTriggerSlot(slot))
        return false;
    // Held here: a Trigger among the children may replace the slot's node.
    const RefPtr<LogicNode> node = triggers[static_cast<size_t>(slot)];
    return node && node->EvaluateChildren(unit);
}

bool Logic::HasTrigger(int slot) const
{
    return IsTriggerSlot(slot) && triggers[static_cast<size_t>(slot)];
}

bool Logic::AddScript(std::string_view language, std::string_view code)
{
    if (language.empty() || code.empty())
        return false;
    ScriptHost fresh(unitId);
    if (FAILED(fresh.SetLanguage(language)) || FAILED(fresh.AddCode(code)))
        return false;
    script = fresh;
    return true;
}

} // namespace vorn2
