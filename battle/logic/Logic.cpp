// A behaviour program: its version rule, loading, the step and the triggers.

#include "battle/logic/Logic.h"

#include "base/Text.h"
#include "base/Value.h"
#include "platform/DataPath.h"
#include "platform/script/ScriptEngine.h"
#include "xml/XmlNode.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <utility>

namespace vorn2 {

namespace {

// Loads and runs a unit's behaviour program. LoadFile reads Logic/<name>.xml, and LoadRoot accepts
// it only with a supported "ver", keeping the root as one once-node. Run evaluates the once list,
// dropping each node that succeeds without a script call asking to wait, and then every job; Fire
// evaluates a trigger slot's children, with pass telling script calls which of the three they come
// from. Script calls go through AnsweredCall and RecordedCall, which use the ScriptRecord to skip
// calls that timed out and to total the time of calls cut short at a step's end, and each kind of
// report prints once per record. Slot 0's name is empty, so real trigger slots start at 1.
constexpr std::array<const char*, LogicTriggerCount + 1> TriggerNames = {
    "", "dead", "levup", "revive", "potion", "avoid", "counter", "antimagic"};

// One "."-separated part of a version as a decimal whole number within
// [0, limit]; blanks around it are allowed, an empty part reads 0.
bool ReadVersionPart(std::string_view text, uint32_t limit, uint32_t& value)
{
    // A blank or empty part reads 0 and is accepted.
    value = 0;
    const size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string_view::npos)
        return true;
    text = text.substr(begin, text.find_last_not_of(" \t\r\n") + 1 - begin);
    // "12" gives 12, while "1a" and "+1" fail; "300" is read but exceeds the limit of 255 for
    // major and minor.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value <= limit;
}

} // namespace

bool LogicVersion::Parse(std::string_view text, LogicVersion& version)
{
    // Reset first, so a failed parse leaves 0.0.0.
    version = LogicVersion();
    // The first three parts count; a part after them is not read.
    std::array<std::string_view, 3> parts;
    // "1.2" gives the parts "1" and "2" with an empty third, so 1.2.0; "1..3" reads 1.0.3, and
    // empty text reads 0.0.0 and is accepted.
    for (size_t n = 0; n < parts.size() && !text.empty(); ++n) {
        const size_t dot = text.find('.');
        parts[n] = text.substr(0, dot);
        text = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    }
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t patch = 0;
    if (!ReadVersionPart(parts[0], std::numeric_limits<uint8_t>::max(), major) ||
        !ReadVersionPart(parts[1], std::numeric_limits<uint8_t>::max(), minor) ||
        !ReadVersionPart(parts[2], std::numeric_limits<uint16_t>::max(), patch))
        return false;
    version = {static_cast<uint8_t>(major), static_cast<uint8_t>(minor), static_cast<uint16_t>(patch)};
    return true;
}

bool LogicVersion::IsSupported() const
{
    // The patch is ignored: against a supported 2.3, versions 1.9 and 2.0 to 2.3 pass, while 2.4
    // and 3.0 do not.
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
    // The loop starts at 1, so an empty name never matches slot 0, and an unknown name gives 0.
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
    // Kept even when loading fails, so that reports name the file.
    programName = name;
    // Names come from the data: only files inside Logic/ are programs, also
    // once symbolic links are followed.
    const std::string path = "Logic/" + std::string(name) + ".xml";
    if (!IsScriptDataPath(name) || !IsInsideDataFolder("Logic", path))
        return false;
    XmlNode root;
    if (FAILED(root.Load(path)))
        return false;
    return LoadRoot(context, root);
}

bool Logic::LoadRoot(LogicContext& context, const XmlNode& root)
{
    LogicVersion read;
    // A missing, unreadable or too new version refuses the program, and the version member keeps
    // its old value.
    if (!LogicVersion::Parse(root.GetAttr("ver"), read) || !read.IsSupported())
        return false;
    version = read;
    AddOnce(LogicNode::Create(context, root).Get());
    // False when LogicNode::Create gave no node.
    hasProgram = !once.empty();
    return hasProgram;
}

void Logic::CopyProgram(const Logic& program)
{
    // The unit id, pass and onceWaits are not copied and stay this unit's own.
    script = program.script;
    programName = program.programName;
    once = program.once;
    jobs = program.jobs;
    triggers = program.triggers;
    hasProgram = program.hasProgram;
    version = program.version;
    scriptWaitsNow = program.scriptWaitsNow;
    scriptWaitedLast = program.scriptWaitedLast;
    scriptRecord = program.scriptRecord;
}

bool Logic::Run(LogicUnit& unit)
{
    const LogicNode::Run run;
    pass = Pass::Once;
    // The previous step's wait flag moves into scriptWaitedLast, and this step's flag starts
    // false.
    scriptWaitedLast = std::exchange(scriptWaitsNow, false);
    for (auto at = once.begin(); at != once.end();) {
        // Held here: the node may leave every list while it runs.
        const RefPtr<LogicNode> node = *at;
        // Its calls would wait, and its other elements would run again with them.
        if (node->CallsScripts() && CallsWouldWait()) {
            ++at;
            continue;
        }
        // Reset for each node, so one node's wait does not hold another.
        onceWaits = false;
        // A node leaves the list only when its evaluation returns true and no call asked it to
        // wait; otherwise it is evaluated again at the next Run.
        if (node->Evaluate(unit) && !onceWaits)
            at = once.erase(at);
        else
            ++at;
    }
    // Cleared before the jobs, since AnsweredCall gives no answer at all while onceWaits is set.
    onceWaits = false;
    pass = Pass::Job;
    // Every job runs at each Run; results are ignored and the jobs stay.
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
    // Replaces any node the slot held.
    triggers[static_cast<size_t>(slot)] = node;
    return true;
}

bool Logic::Fire(int slot, LogicUnit& unit)
{
    if (!IsTriggerSlot(slot))
        return false;
    // Held here: a Trigger among the children may replace the slot's node.
    const RefPtr<LogicNode> node = triggers[static_cast<size_t>(slot)];
    const LogicNode::Run run;
    // The unit's own once pass may fire it, and goes on after it.
    const Pass outer = std::exchange(pass, Pass::Trigger);
    const bool outerWaits = std::exchange(onceWaits, false);
    // An empty slot gives false.
    const bool fired = node && node->EvaluateChildren(unit);
    pass = outer;
    onceWaits = outerWaits;
    return fired;
}

bool Logic::HasTrigger(int slot) const
{
    return IsTriggerSlot(slot) && triggers[static_cast<size_t>(slot)];
}

bool Logic::AddScript(std::string_view language, std::string_view code)
{
    // Empty language or code, or spent run work, gives false and leaves the script unchanged.
    if (language.empty() || code.empty() || !WithinRunWork())
        return false;
    // A try that cannot fit, or that the step has no time for, would make an
    // engine and compile the code only to give both back.
    std::optional<size_t>& missedRoom = scriptRecord->scriptMissedRoom;
    const size_t room = ScriptHost::MemoryRoom();
    // Example: if an engine failed for memory with 40 MB of room, every later try waits without
    // building one while the room stays at 40 MB or less.
    if ((missedRoom && room <= *missedRoom) || ScriptHost::IsStepSpent()) {
        scriptWaitsNow = true;
        return false;
    }
    // Built apart from the current script, which is replaced only on success, so a failed try
    // keeps the previous one.
    ScriptHost fresh(unitId);
    const HRESULT added = RecordedCall(ScriptCall::Code, code, [&] {
        const HRESULT made = fresh.SetLanguage(language);
        return FAILED(made) ? made : fresh.AddCode(code);
    });
    if (added == E_OUTOFMEMORY) {
        missedRoom = room;
        ReportWaitingForMemory();
    }
    // These three results mean trying again later rather than a refusal.
    if (added == E_OUTOFMEMORY || added == E_SCRIPT_STEP_SPENT || added == E_SCRIPT_ENDED_PAST_STEP)
        scriptWaitsNow = true;
    // E_INVALIDARG stands for a language that is not offered and E_FAIL for code the engine
    // refused; each report prints once per record.
    if (added == E_INVALIDARG)
        ReportScriptRefused("its language \"" + std::string(language) + "\" is not offered (only JavaScript is)");
    else if (added == E_FAIL)
        ReportScriptRefused(fresh.CodeError());
    if (FAILED(added))
        return false;
    script = fresh;
    return true;
}

Value Logic::EvalScript(std::string_view expression)
{
    return AnsweredCall(ScriptCall::Expression, expression,
                        [&](Value& answer) { return script.Eval(expression, answer); });
}

Value Logic::CallScript(std::string_view function, std::span<const Value> arguments)
{
    return AnsweredCall(ScriptCall::Function, function,
                        [&](Value& answer) { return script.Run(function, arguments, answer); });
}

template <typename Call>
Value Logic::AnsweredCall(ScriptCall kind, std::string_view text, Call call)
{
    Value answer;
    // Gives an empty answer without calling when this once-node already waits or the run's work is
    // spent.
    if (onceWaits || !WithinRunWork())
        return answer;
    const HRESULT result = RecordedCall(kind, text, [&] { return call(answer); });
    // Only a spent step, or a pending result while the script waits, counts as a wait; any other
    // result returns the answer as the call left it.
    if (result != E_SCRIPT_STEP_SPENT && !(result == E_PENDING && ScriptWaits()))
        return answer;
    // A once-list node is there to run once: the call comes again at a later
    // step. A job's call does at every step anyway; a trigger's event is now.
    if (pass == Pass::Once)
        onceWaits = true;
    else if (pass == Pass::Trigger)
        ReportTriggerUnanswered();
    return answer;
}

bool Logic::CallsWouldWait() const
{
    // A call would wait when the step's script time is spent, or when the script waits and no
    // engine exists yet.
    return ScriptHost::IsStepSpent() || (ScriptWaits() && !script.HasEngine());
}

template <typename Call>
HRESULT Logic::RecordedCall(ScriptCall kind, std::string_view text, Call call)
{
    ScriptRecord& record = *scriptRecord;
    // The kind's char comes first, so the same text used as an expression and as a function name
    // gives two keys.
    auto keyOf = [kind, text] { return static_cast<char>(kind) + std::string(text); };
    // A key that timed out, or scripts stopped for the record, returns a time-out without calling.
    if (!record.timedOut.empty() && (record.ScriptsStopped() || record.timedOut.contains(keyOf())))
        return script::E_SCRIPT_TIMEOUT;
    const std::chrono::nanoseconds spentBefore = ScriptHost::StepTimeSpent();
    const HRESULT result = call();
    if (result == script::E_SCRIPT_TIMEOUT) {
        NoteTimedOut(keyOf(), kind, text);
    } else if (result == E_SCRIPT_STEP_SPENT || result == E_SCRIPT_ENDED_PAST_STEP) {
        // The time the call ran this step is added, and enough of it turns the call into a
        // time-out.
        const std::chrono::nanoseconds ran = ScriptHost::StepTimeSpent() - spentBefore;
        if (ran.count() > 0 && NoteCutShort(keyOf(), ran, kind, text))
            return script::E_SCRIPT_TIMEOUT;
    } else if (!record.cutShort.empty()) {
        const auto cut = record.cutShort.find(keyOf());
        if (cut != record.cutShort.end()) {
            record.cutShortTotal -= cut->second;
            record.cutShort.erase(cut);
        }
    }
    return result;
}

bool Logic::NoteCutShort(const std::string& key, std::chrono::nanoseconds ran, ScriptCall kind, std::string_view text)
{
    ScriptRecord& record = *scriptRecord;
    record.cutShort[key] += ran;
    record.cutShortTotal += ran;
    // Example: with a limit of 100 ms, cuts of 30 and 25 make 55, and 110 is not below 100, so the
    // counts clear and this call's key times out.
    if (2 * record.cutShortTotal < ScriptHost::TimeLimit())
        return false;
    record.cutShort.clear();
    record.cutShortTotal = std::chrono::nanoseconds(0);
    NoteTimedOut(key, kind, text);
    return true;
}

void Logic::NoteTimedOut(const std::string& key, ScriptCall kind, std::string_view text)
{
    // A key already noted causes no second report.
    if (!scriptRecord->timedOut.insert(key).second)
        return;
    const std::string file = FileName();
    ReportTimedOut(file, kind, text);
    // Printed once, when the count reaches exactly MaxScriptTimeOuts.
    if (scriptRecord->timedOut.size() == MaxScriptTimeOuts)
        std::fprintf(stderr, "vorn2: %s: %zu of its script calls ran past the time limit; no unit running the "
                     "program runs its scripts again in this battle\n", file.c_str(), MaxScriptTimeOuts);
}

void Logic::ReportTimedOut(const std::string& file, ScriptCall kind, std::string_view text)
{
    switch (kind) {
    case ScriptCall::Code:
        std::fprintf(stderr, "vorn2: %s: a Script ran past the time limit; no unit running the program runs it "
                     "again in this battle\n", file.c_str());
        break;
    case ScriptCall::Expression:
        std::fprintf(stderr, "vorn2: %s: the script expression \"%s\" ran past the time limit; no unit running "
                     "the program evaluates it again in this battle\n", file.c_str(), QuotedForLine(text).c_str());
        break;
    case ScriptCall::Function:
        std::fprintf(stderr, "vorn2: %s: the script function %s ran past the time limit; no unit running the "
                     "program calls it again in this battle\n", file.c_str(), QuotedForLine(text).c_str());
        break;
    }
}

bool Logic::WithinRunWork()
{
    if (!LogicNode::IsRunWorkSpent())
        return true;
    // Reported once per record; later calls just return false.
    if (!std::exchange(scriptRecord->reportedTooMuchWork, true))
        std::fprintf(stderr, "vorn2: %s: one run of the program evaluates and compiles more than %d elements "
                     "(script answers calling scripts again); its script calls past that give no answer\n",
                     FileName().c_str(), LogicNode::MaxRunWork);
    return false;
}

void Logic::ReportWaitingForMemory()
{
    if (std::exchange(scriptRecord->reportedWaitingForMemory, true))
        return;
    std::fprintf(stderr, "vorn2: %s: the memory of all scripts has no room for another engine with its "
                 "Script; its units wait with their Script until there is\n", FileName().c_str());
}

void Logic::ReportScriptRefused(std::string_view reason)
{
    if (std::exchange(scriptRecord->reportedScriptRefused, true))
        return;
    std::fprintf(stderr, "vorn2: %s: its Script was refused: %s; its units try it again at every step, and their "
                 "script calls give no answer until it is taken\n",
                 FileName().c_str(),
                 reason.empty() ? "the script engine gave no reason" : QuotedForLine(reason).c_str());
}

void Logic::ReportTriggerUnanswered()
{
    if (std::exchange(scriptRecord->reportedTriggerUnanswered, true))
        return;
    std::fprintf(stderr, "vorn2: %s: a trigger's script call came when the battle step's script time was spent or "
                 "its unit's Script still waited; a trigger does not wait, and the call gave no answer\n",
                 FileName().c_str());
}

// Resets the time-outs, cut-short times, missed room and report flags, so that each report can
// print again.
void Logic::ForgetScriptRecord()
{
    *scriptRecord = ScriptRecord();
}

void Logic::ReportTooDeep()
{
    if (std::exchange(scriptRecord->reportedTooDeep, true))
        return;
    std::fprintf(stderr, "vorn2: %s: evaluation nests deeper than %d (elements within script answers); its units "
                 "take the deeper nodes as false\n",
                 FileName().c_str(), LogicNode::MaxEvaluationDepth);
}

std::string Logic::FileName() const
{
    // Without a name a generic phrase is used; a name is quoted for a single line.
    return programName.empty() ? std::string("a behaviour program") : "Logic/" + QuotedForLine(programName) + ".xml";
}

} // namespace vorn2
