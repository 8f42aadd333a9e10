#pragma once

// A sandboxed JavaScript engine for scripts that come with the game data.

#include "base/Result.h"
#include "base/Value.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace vorn2::script {

// A call that ran past its engine's time limit (the value of E_ABORT).
constexpr HRESULT E_SCRIPT_TIMEOUT = static_cast<HRESULT>(0x80004004u);

// Memory several engines draw from together: an allocation that would take
// their total past the limit is refused like one past an engine's own cap.
class MemoryPool {
public:
    explicit MemoryPool(size_t limit) : limit_(limit) {}

    // False, taking nothing, when the bytes do not fit.
    bool Take(size_t bytes)
    {
        size_t used = used_.load();
        do {
            if (used > limit_ || bytes > limit_ - used)
                return false;
        } while (!used_.compare_exchange_weak(used, used + bytes));
        return true;
    }
    // Takes the bytes even past the limit, for what cannot be refused.
    void Charge(size_t bytes) { used_ += bytes; }
    void Give(size_t bytes) { used_ -= bytes; }
    size_t Used() const { return used_.load(); }
    bool Overdrawn() const { return used_.load() > limit_; }
    // The bytes that may still be taken.
    size_t Room() const
    {
        const size_t used = used_.load();
        return used < limit_ ? limit_ - used : 0;
    }

    // A heap that did not fit would not fit again before the pool has more
    // room than it had then: making it only to give it all back is wasted.
    void NoteHeapMissed(size_t room) { heapMissedRoom_ = room; }
    bool HasRoomForHeap() const { return Room() > heapMissedRoom_.load(); }

private:
    const size_t limit_;
    std::atomic<size_t> used_{0};
    std::atomic<size_t> heapMissedRoom_{0};
};

struct EngineSettings {
    // The most memory the engine's heap may hold; a script that wants more
    // gets an error, and the engine stays usable.
    size_t memoryCap = 16u << 20;
    // Shared with other engines, which together stay within its limit; none
    // leaves only the engine's own cap.
    std::shared_ptr<MemoryPool> pool;
    // Seeds Math.random: the same seed gives the same draws.
    uint64_t seed = 0;
    // The longest any one call may run, on a real monotonic clock.
    std::chrono::milliseconds timeLimit{2000};
};

// The most stack one call takes below its caller, in every build: input that
// would recurse deeper (nested source or patterns, matching long texts,
// built-ins that call back into the script) ends in a RangeError the script
// may catch. Callers leave this much free; on the main thread's 8 MiB the
// deepest evaluation of behaviour programs (1000 answers within answers,
// 3.1 MB in the sanitizer build) leaves it with 2 MB to spare.
constexpr size_t CallStackNeed = 3u << 20;

// One engine: a global scope that code is added to, then evaluated in and
// called. Scripts see only the language's own objects: nothing reaches files,
// processes or the network; Date reads the game clock (UTC) and Math.random
// the engine's own generator. Every call is protected: a syntax error, a
// thrown error, memory beyond the cap or the time limit makes it fail with
// an empty result, and the engine keeps answering later calls. A call that
// ran past the time limit fails with E_SCRIPT_TIMEOUT however it ended.
//
// Texts in and out are code page 932. Results are empty, a bool, a double or
// a text; any other script value (undefined, null, an object) is empty.
// Arguments: ints, floats and doubles become numbers, bools booleans, texts
// strings, and empty values undefined.
class ScriptEngine {
public:
    virtual ~ScriptEngine() = default;

    // Runs code at global scope; what it declares stays for later calls.
    virtual HRESULT AddCode(std::string_view code) = 0;
    virtual HRESULT Eval(std::string_view expression, Value& result) = 0;
    // Calls the global function of that name.
    virtual HRESULT Call(std::string_view function, std::span<const Value> arguments, Value& result) = 0;

    // Why the engine refused the code of the last AddCode, when that failed
    // by the code: a syntax error, or a value its top level threw. An error's
    // name and message with the line the engine gives for it, or a thrown
    // text, each of these texts cut after 1024 characters; in code page 932.
    // Empty when no text could be made of the thrown value, and after an
    // AddCode that succeeded or failed otherwise (the time limit, the memory
    // cap).
    virtual const std::string& CodeError() const = 0;

    // Bytes the heap holds now, as the allocator holds them: each block with
    // its rounding and bookkeeping. The caps count the same bytes.
    virtual size_t MemoryUsed() const = 0;
    // Calls from now on stop after this long.
    virtual void SetTimeLimit(std::chrono::milliseconds limit) = 0;
    // Whether the last call that timed out was stopped before its end; false
    // for one that ran to its own end past the limit, its work all done.
    virtual bool LastCallStopped() const = 0;
};

// Null when the heap cannot be made within the memory cap and what is left
// of the pool; it then holds nothing of either. While the pool has no more
// room than when a heap last did not fit in it, no heap is begun.
std::unique_ptr<ScriptEngine> CreateScriptEngine(const EngineSettings& settings);

} // namespace vorn2::script
