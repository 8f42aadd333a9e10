#pragma once

// The script host: the script engine of one unit's behaviour program.

#include "base/Result.h"
#include "base/Value.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace vorn2 {

namespace script {
class ScriptEngine;
}

// The longest one call into a script may run, and the longest the scripts of
// all units may run together in one battle step.
constexpr std::chrono::milliseconds ScriptTimeout{2000};
// A call ended because the scripts of the battle step had run out of time:
// its result is empty, and it is no time-out of its own.
constexpr HRESULT E_SCRIPT_STEP_SPENT = static_cast<HRESULT>(0x800705B4u);
// A call that the step's script time ran out under but that ran on to its own
// end, its work done: its result is empty, and it is no time-out of its own.
constexpr HRESULT E_SCRIPT_ENDED_PAST_STEP = static_cast<HRESULT>(0x800705B5u);
// The most memory the script engines of all units may hold together, as the
// allocator holds it; 200 units running ordinary scripts hold about 24 MiB.
constexpr size_t ScriptMemoryTotal = 384u << 20;

// Holds one engine or none; copies share it. The only language offered is
// JavaScript: "JavaScript", "JScript", "ECMAScript" or "JS", in any case. The
// engine's Math.random starts from the game's seed (RandomSeed) and the unit
// id, so scripts never draw from the battle's random stream.
class ScriptHost {
public:
    explicit ScriptHost(int32_t unitId = 0) : unitId_(unitId) {}

    // Drops the engine held and makes a fresh one; E_OUTOFMEMORY when it
    // cannot be made (the host stays empty), at once while the engines of
    // all units have no more room left than when one last did not fit.
    HRESULT Create();
    // E_INVALIDARG for a language not offered (nothing is made); otherwise
    // makes the engine when there is none.
    HRESULT SetLanguage(std::string_view language);
    // Without an engine these give E_PENDING; a failed call leaves the
    // result empty (ScriptEngine.h).
    HRESULT AddCode(std::string_view code);
    HRESULT Eval(std::string_view expression, Value& result);
    HRESULT Run(std::string_view procedure, std::span<const Value> arguments, Value& result);

    // Why the engine refused the code of the last AddCode (ScriptEngine.h);
    // empty without an engine.
    std::string CodeError() const;
    bool HasEngine() const { return engine_ != nullptr; }
    // Bytes the engine's heap holds; 0 without an engine.
    size_t MemoryUsed() const;

    // Engines made from now on stop each call after this long, and steps
    // begun from now on give their scripts this long; tests shorten it.
    static void SetTimeLimit(std::chrono::milliseconds limit);
    static std::chrono::milliseconds TimeLimit();
    // Engines made from now on share a new pool of this total; tests shrink it.
    static void SetMemoryTotal(size_t bytes);
    // The bytes the engines of all units may still take.
    static size_t MemoryRoom();

    // While one lives (a battle step), the calls of all hosts together run
    // at most the time limit: a call ends when that is spent, and a call
    // after it ends at once, with E_SCRIPT_STEP_SPENT (a call that reached
    // its own end past it, with E_SCRIPT_ENDED_PAST_STEP).
    class StepBudget {
    public:
        StepBudget();
        ~StepBudget();
        StepBudget(const StepBudget&) = delete;
        StepBudget& operator=(const StepBudget&) = delete;
    };
    // How long the calls of the current step have run.
    static std::chrono::nanoseconds StepTimeSpent();
    // A call made now would end at once: the step's script time is spent.
    static bool IsStepSpent();

private:
    template <typename Call>
    HRESULT WithinStep(Call call);

    int32_t unitId_;
    std::shared_ptr<script::ScriptEngine> engine_;
    // The engine's own limit of a call.
    std::chrono::milliseconds limit_{0};
};

} // namespace vorn2
