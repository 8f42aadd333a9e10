#pragma once

// A behaviour program: the compiled program of a file, and the holder every
// battle unit runs its own copy in.

#include "base/RefCounted.h"
#include "battle/ScriptHost.h"
#include "battle/logic/LogicNode.h"

#include <array>
#include <cstdint>
#include <list>
#include <set>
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
    // the job-list; nodes appended meanwhile run in the same pass.
    bool Run(LogicUnit& unit);
    bool AddOnce(LogicNode* node);
    bool AddJob(LogicNode* node);
    bool SetTrigger(int slot, LogicNode* node);
    // The children of the slot's node; false for an empty slot.
    bool Fire(int slot, LogicUnit& unit);
    // A fresh engine with only this code replaces the unit's; false (keeping
    // the old engine) when the language is refused or the code fails. Code
    // that ran into the time limit is not run again by this holder: once is
    // all a battle step can afford of an endless loop.
    bool AddScript(std::string_view language, std::string_view code);
    // Says once on stderr that an evaluation nested too deep.
    void ReportTooDeep();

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
    static bool IsTriggerSlot(int slot) { return slot >= 1 && slot <= LogicTriggerCount; }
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
    // This holder's own: the codes that timed out, and whether it reported too deep an evaluation.
    std::set<std::string, std::less<>> timedOutCode;
    bool reportedTooDeep = false;
};

} // namespace vorn2
