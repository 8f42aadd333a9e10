#pragma once

// A behaviour program: the compiled program of a file, and the holder every
// battle unit runs its own copy in.

#include "base/RefCounted.h"
#include "battle/ScriptHost.h"
#include "battle/logic/LogicNode.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

namespace vorn2 {

class LogicUnit;
class XmlNode;

struct LogicVersion {
    uint8_t major = 0;
    uint8_t minor = 0;
    uint16_t patch = 0;

    // The text of a root's "ver": "."-separated decimal whole numbers, of
    // which the first three are read ("1.0.3.5" is 1.0.3) and a missing one
    // is 0. False when one of those is no decimal whole number ("4e-1", "-1")
    // or is wider than its field (256.0.0 is refused, not read as 0.0.0).
    static bool Parse(std::string_view text, LogicVersion& version);
    // Programs of this major and minor and below are read; the patch never counts.
    bool IsSupported() const;
    std::string ToText() const;
};

// The version programs are written for.
constexpr LogicVersion SupportedLogicVersion{1, 0, 0};

// The trigger slots, fired when the unit falls, levels up, revives, drinks a
// potion, avoids, counters, or resists magic.
enum LogicTrigger : int {
    TriggerDead = 1,
    TriggerLevup,
    TriggerRevive,
    TriggerPotion,
    TriggerAvoid,
    TriggerCounter,
    TriggerAntimagic,
};
constexpr int LogicTriggerCount = 7;
// The trigger slot of a Trigger "type"; 0 for another word.
int LogicTriggerSlot(std::string_view name);
const char* LogicTriggerName(int slot);

class Logic {
public:
    // The unit id seeds the scripts' random numbers.
    explicit Logic(int32_t unitId = 0) : script(unitId), unitId(unitId) {}

    // Compiles "Logic/<name>.xml"; false for a name outside Logic/, a missing
    // or malformed file, a refused version, or a root that is no element.
    bool LoadFile(LogicContext& context, std::string_view name);
    bool LoadRoot(LogicContext& context, const XmlNode& root);
    // Takes another program's lists, triggers, flag, version and engine; the
    // nodes are shared, the lists are this holder's own from now on.
    void CopyProgram(const Logic& program);

    // One battle step: the once-list (nodes that return true leave it), then
    // the job-list; nodes appended meanwhile run in the same pass. A script
    // call of a once-list node that the step's script time stopped or kept
    // from starting, or that found no engine while the unit's Script waits
    // for room or step time, waits: the node stays for a later step whatever
    // it returned, and the call's children run with the answer it gives
    // then. A node with script calls is not run while its calls would wait,
    // so that its other elements do not run again. Job calls give no answer
    // then, and their children run, as for a failed call.
    bool Run(LogicUnit& unit);
    bool AddOnce(LogicNode* node);
    bool AddJob(LogicNode* node);
    bool SetTrigger(int slot, LogicNode* node);
    // The children of the slot's node; false for an empty slot. The event is
    // now: a call that the step's script time or a waiting Script keeps from
    // its answer gives none, as a failed call, which the program says once.
    bool Fire(int slot, LogicUnit& unit);
    // A fresh engine with only this code replaces the unit's; false (keeping
    // the old engine) when the language is refused or the code fails. Once
    // a Script of the program ran out of the memory of all scripts (no room
    // for its engine or for its code), no unit running the program tries a
    // Script again in the battle before that memory has more room than it
    // had before that try; none is tried while the step's script time is
    // spent.
    bool AddScript(std::string_view language, std::string_view code);
    // The answer of the unit's script to an expression or a function call;
    // empty when the call fails. Once a code, expression or function has run
    // into the time limit, no unit running the program runs it again in this
    // battle: once is all a battle step can afford of an endless loop. Once
    // MaxScriptTimeOuts of them have, whatever their texts, no unit runs any
    // of the program's scripts in this battle. Past the work a run may do the
    // call ends at once, as one that timed out.
    Value EvalScript(std::string_view expression);
    Value CallScript(std::string_view function, std::span<const Value> arguments);
    // The once-list node being run met a script call that waits for a later
    // step (see Run); its other calls then wait too, without running.
    bool OnceCallWaits() const { return onceWaits; }
    // Says once for the program on stderr that an evaluation nested too deep.
    void ReportTooDeep();
    // Forgets what the program's scripts did in the battle: every holder of
    // the program runs them afresh.
    void ForgetScriptRecord();

    // Time-outs of a program's calls in a battle that end all its scripts there.
    static constexpr size_t MaxScriptTimeOuts = 3;

    // The name of the file the program came from; empty for one that came from none.
    const std::string& Name() const { return programName; }
    bool HasProgram() const { return hasProgram; }
    const LogicVersion& Version() const { return version; }
    size_t OnceCount() const { return once.size(); }
    size_t JobCount() const { return jobs.size(); }
    bool HasTrigger(int slot) const;
    ScriptHost& Script() { return script; }
    const ScriptHost& Script() const { return script; }

private:
    // What the units running the program have learnt of its scripts in the
    // battle, by the kind of call and its text.
    enum class ScriptCall : char { Code = 'c', Expression = 'e', Function = 'f' };
    struct ScriptRecord {
        // The calls that ran into the time limit.
        std::set<std::string, std::less<>> timedOut;
        // How long the calls of each text ran until the step's script time
        // ran out under them, since they last ended by themselves or counted
        // as a time-out, and those times added up. A call made after other
        // scripts of the step is always cut short, so an endless loop would
        // cost every step: cut runs that add up to half the limit count as a
        // time-out, a cost no ordinary call comes near; added up over the
        // texts, so that a loop called by a new text at every step adds up too.
        std::map<std::string, std::chrono::nanoseconds, std::less<>> cutShort;
        std::chrono::nanoseconds cutShortTotal{0};
        bool reportedTooDeep = false;
        bool reportedTooMuchWork = false;
        bool reportedWaitingForMemory = false;
        bool reportedTriggerUnanswered = false;
        bool reportedScriptRefused = false;
        // The room the memory of all scripts had before a Script of the
        // program last ran out of it: with no more room it would again.
        std::optional<size_t> scriptMissedRoom;

        bool ScriptsStopped() const { return timedOut.size() >= MaxScriptTimeOuts; }
    };

    // What the unit's program is running, which decides what a script call
    // that the step's script time or a waiting Script kept from its answer
    // does (see Run and Fire).
    enum class Pass : char { Job, Once, Trigger };

    static bool IsTriggerSlot(int slot) { return slot >= 1 && slot <= LogicTriggerCount; }
    // A call of the unit's script for its answer, within the run's work.
    template <typename Call>
    Value AnsweredCall(ScriptCall kind, std::string_view text, Call call);
    bool ScriptWaits() const { return scriptWaitsNow || scriptWaitedLast; }
    // Script calls made now would wait.
    bool CallsWouldWait() const;
    // Runs a call unless its text timed out, and keeps the record of how it
    // ended; cut runs that add up to a time-out end the call as one.
    template <typename Call>
    HRESULT RecordedCall(ScriptCall kind, std::string_view text, Call call);
    // True when the cut runs added up to a time-out.
    bool NoteCutShort(const std::string& key, std::chrono::nanoseconds ran, ScriptCall kind, std::string_view text);
    void NoteTimedOut(const std::string& key, ScriptCall kind, std::string_view text);
    static void ReportTimedOut(const std::string& file, ScriptCall kind, std::string_view text);
    // Says once for the program that its units wait for room in the memory of all scripts.
    void ReportWaitingForMemory();
    // Says once for the program why its Script (a language, or code) was
    // refused: reason in code page 932.
    void ReportScriptRefused(std::string_view reason);
    // Says once for the program that a trigger's call went without its answer.
    void ReportTriggerUnanswered();
    // False, saying so once, when the current run has done all the work it may.
    bool WithinRunWork();
    // The program's file for messages on stderr (UTF-8).
    std::string FileName() const;

    ScriptHost script;
    int32_t unitId;
    std::string programName;
    // Lists keep their positions while nodes are appended and removed during a pass.
    std::list<RefPtr<LogicNode>> once;
    std::list<RefPtr<LogicNode>> jobs;
    std::array<RefPtr<LogicNode>, LogicTriggerCount + 1> triggers;
    bool hasProgram = false;
    LogicVersion version;
    Pass pass = Pass::Job;
    bool onceWaits = false;
    // A Script of the unit was kept from compiling by the step's script time
    // or by the memory of all scripts, in this step's once pass or the last
    // one (for the nodes that run before the Script's in this one): it is
    // tried again, and the calls that find no engine wait for it.
    bool scriptWaitsNow = false;
    bool scriptWaitedLast = false;
    // Shared by every holder of the program.
    std::shared_ptr<ScriptRecord> scriptRecord = std::make_shared<ScriptRecord>();
};

} // namespace vorn2
