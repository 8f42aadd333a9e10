// The script host over the platform's JavaScript engine.

#include "battle/ScriptHost.h"

#include "platform/Random.h"
#include "platform/script/ScriptEngine.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace vorn2 {

namespace {

// Each engine's own cap: a unit's scripts cannot take the game's memory.
constexpr size_t ScriptMemoryCap = 16u << 20;

using Clock = std::chrono::steady_clock;

std::chrono::milliseconds timeLimit = ScriptTimeout;
// The battle step's share of script time, on the main thread.
struct StepScripts {
    int open = 0;
    std::chrono::milliseconds budget{0};
    std::chrono::nanoseconds spent{0};
};
StepScripts step;
// What is left of the step's script time, in the whole milliseconds an engine's limit holds.
std::chrono::milliseconds StepTimeLeft()
{
    return std::chrono::floor<std::chrono::milliseconds>(step.budget - step.spent);
}

// Every engine is a battle unit's, and one battle runs at a time: the engines
// of its units draw from this one pool.
std::shared_ptr<script::MemoryPool> memoryPool = std::make_shared<script::MemoryPool>(ScriptMemoryTotal);

bool IsJavaScript(std::string_view language)
{
    constexpr std::array<std::string_view, 4> names = {"JavaScript", "JScript", "ECMAScript", "JS"};
    auto sameName = [language](std::string_view name) {
        return std::ranges::equal(language, name, [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        });
    };
    return std::ranges::any_of(names, sameName);
}

} // namespace

void ScriptHost::SetTimeLimit(std::chrono::milliseconds limit)
{
    timeLimit = limit;
}

std::chrono::milliseconds ScriptHost::TimeLimit()
{
    return timeLimit;
}

void ScriptHost::SetMemoryTotal(size_t bytes)
{
    memoryPool = std::make_shared<script::MemoryPool>(bytes);
}

size_t ScriptHost::MemoryRoom()
{
    return memoryPool->Room();
}

ScriptHost::StepBudget::StepBudget()
{
    if (step.open++ == 0)
        step = {1, timeLimit, std::chrono::nanoseconds(0)};
}

ScriptHost::StepBudget::~StepBudget()
{
    --step.open;
}

std::chrono::nanoseconds ScriptHost::StepTimeSpent()
{
    return step.spent;
}

bool ScriptHost::IsStepSpent()
{
    return step.open != 0 && StepTimeLeft() <= std::chrono::milliseconds(0);
}

// The engine's own limit, or within a step what is left of its time when
// that is less; a call cut short by the step is no time-out of its own.
template <typename Call>
HRESULT ScriptHost::WithinStep(Call call)
{
    if (step.open == 0) {
        engine_->SetTimeLimit(limit_);
        return call();
    }
    const auto left = StepTimeLeft();
    if (left <= std::chrono::milliseconds(0))
        return E_SCRIPT_STEP_SPENT;
    const bool cutByStep = left < limit_;
    engine_->SetTimeLimit(cutByStep ? left : limit_);
    const Clock::time_point start = Clock::now();
    const HRESULT result = call();
    step.spent += Clock::now() - start;
    if (result != script::E_SCRIPT_TIMEOUT || !cutByStep)
        return result;
    return engine_->LastCallStopped() ? E_SCRIPT_STEP_SPENT : E_SCRIPT_ENDED_PAST_STEP;
}

HRESULT ScriptHost::Create()
{
    engine_.reset();
    script::EngineSettings settings;
    settings.memoryCap = ScriptMemoryCap;
    settings.pool = memoryPool;
    settings.seed = uint64_t{RandomSeed()} << 32 | static_cast<uint32_t>(unitId_);
    settings.timeLimit = timeLimit;
    limit_ = timeLimit;
    engine_ = script::CreateScriptEngine(settings);
    return engine_ ? S_OK : E_OUTOFMEMORY;
}

HRESULT ScriptHost::SetLanguage(std::string_view language)
{
    if (!IsJavaScript(language))
        return E_INVALIDARG;
    return engine_ ? S_OK : Create();
}

HRESULT ScriptHost::AddCode(std::string_view code)
{
    if (!engine_)
        return E_PENDING;
    return WithinStep([&] { return engine_->AddCode(code); });
}

HRESULT ScriptHost::Eval(std::string_view expression, Value& result)
{
    result = Value();
    if (!engine_)
        return E_PENDING;
    return WithinStep([&] { return engine_->Eval(expression, result); });
}

HRESULT ScriptHost::Run(std::string_view procedure, std::span<const Value> arguments, Value& result)
{
    result = Value();
    if (!engine_)
        return E_PENDING;
    return WithinStep([&] { return engine_->Call(procedure, arguments, result); });
}

std::string ScriptHost::CodeError() const
{
    return engine_ ? engine_->CodeError() : std::string();
}

size_t ScriptHost::MemoryUsed() const
{
    return engine_ ? engine_->MemoryUsed() : 0;
}

} // namespace vorn2
