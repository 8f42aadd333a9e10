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

std::chrono::milliseconds timeLimit = ScriptTimeout;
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

void ScriptHost::SetMemoryTotal(size_t bytes)
{
    memoryPool = std::make_shared<script::MemoryPool>(bytes);
}

HRESULT ScriptHost::Create()
{
    engine_.reset();
    script::EngineSettings settings;
    settings.memoryCap = ScriptMemoryCap;
    settings.pool = memoryPool;
    settings.seed = uint64_t{RandomSeed()} << 32 | static_cast<uint32_t>(unitId_);
    settings.timeLimit = timeLimit;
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
    return engine_ ? engine_->AddCode(code) : E_PENDING;
}

HRESULT ScriptHost::Eval(std::string_view expression, Value& result)
{
    result = Value();
    return engine_ ? engine_->Eval(expression, result) : E_PENDING;
}

HRESULT ScriptHost::Run(std::string_view procedure, std::span<const Value> arguments, Value& result)
{
    result = Value();
    return engine_ ? engine_->Call(procedure, arguments, result) : E_PENDING;
}

size_t ScriptHost::MemoryUsed() const
{
    return engine_ ? engine_->MemoryUsed() : 0;
}

} // namespace vorn2
