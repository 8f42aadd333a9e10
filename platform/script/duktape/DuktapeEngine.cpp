// The script engine on Duktape: one heap per engine with its own allocator, clock limit and generator.

#include "base/Text.h"
#include "platform/GameClock.h"
#include "platform/script/ScriptEngine.h"

#include "duktape.h"

#include <malloc.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

// The engine's count of the work its calls do inside instructions
// (DuktapeHooks.c.in): the running call's heap, and memory it allocates.
extern "C" {
void vorn2_duk_call_begins(duk_context* context);
void vorn2_duk_call_ends(void);
void vorn2_duk_count_work(size_t units);
}

namespace vorn2::script {

namespace {

using Clock = std::chrono::steady_clock;

// What Duktape's callbacks reach through the heap's user data.
struct HeapState {
    size_t memoryCap = 0;
    size_t memoryUsed = 0;
    std::shared_ptr<MemoryPool> pool;
    // An allocation was refused during the current call.
    bool memoryRefused = false;
    // The heap is being made.
    bool opening = false;

    std::chrono::milliseconds timeLimit{0};
    Clock::time_point deadline = Clock::time_point::max();
    bool timedOut = false;
    // The call was unwound by a time check before it ended by itself.
    bool stopped = false;

    uint64_t randomState = 0;

    // Where a fatal error comes back to instead of aborting the process.
    std::jmp_buf fatalExit;
    bool fatalExitSet = false;
};

HeapState& StateOf(void* userData)
{
    return *static_cast<HeapState*>(userData);
}

// How far below its start a call may go before Duktape's stack checks
// (DuktapeConfig.in) throw: CallStackNeed less what may still be taken past
// them unchecked, the source compiler's 500 levels (0.76 MB in the sanitizer
// build) and a collection's marking 256 levels deep (0.05 MB). The deepest
// input there takes less than 2.75 MiB in all.
constexpr size_t CheckedStack = CallStackNeed - (1u << 20);

// The lowest stack address the running call on this thread may check at
// without an error; 0 outside calls.
thread_local uintptr_t stackFloor = 0;

uintptr_t StackPosition()
{
    return reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
}

// The bookkeeping words the allocator keeps beside each block: at most two.
constexpr size_t BlockOverhead = 2 * sizeof(size_t);

// What a block really costs: the bytes the allocator holds for it, rounded
// up to its granule, and its bookkeeping. Counting the bytes asked for would
// let many small blocks hold far more than the caps.
size_t HeldBytes(void* block)
{
    return malloc_usable_size(block) + BlockOverhead;
}

// Counts bytes against the engine's cap and its pool's limit. While the heap
// is being made nothing is refused: Duktape cannot undo a half-made heap, and
// Open checks the caps once it stands.
bool Reserve(HeapState& state, size_t bytes)
{
    if (state.opening) {
        state.memoryUsed += bytes;
        if (state.pool)
            state.pool->Charge(bytes);
        return true;
    }
    if (bytes > state.memoryCap - state.memoryUsed || (state.pool && !state.pool->Take(bytes))) {
        state.memoryRefused = true;
        return false;
    }
    state.memoryUsed += bytes;
    return true;
}

// Whether a block of this size may still fit: it holds at least the size and
// the bookkeeping. A request beyond that room is refused before it is made,
// for the allocator would take its time, or the system's memory, for a
// block that is then given back.
bool MayFit(HeapState& state, size_t size)
{
    if (state.opening)
        return true;
    const size_t room = std::min(state.memoryCap - state.memoryUsed,
                                 state.pool ? state.pool->Room() : std::numeric_limits<size_t>::max());
    if (room >= BlockOverhead && size <= room - BlockOverhead)
        return true;
    state.memoryRefused = true;
    return false;
}

void Release(HeapState& state, size_t bytes)
{
    state.memoryUsed -= bytes;
    if (state.pool)
        state.pool->Give(bytes);
}

// An empty block is taken as one byte: a later resize copies what the block
// holds as the allocator reports it, and a byte it reports must be the block's.
void* AllocateBlock(void* userData, duk_size_t size)
{
    vorn2_duk_count_work(size);
    if (!MayFit(StateOf(userData), std::max<size_t>(size, 1)))
        return nullptr;
    void* block = std::malloc(std::max<size_t>(size, 1));
    if (!block)
        return nullptr;
    if (!Reserve(StateOf(userData), HeldBytes(block))) {
        std::free(block);
        return nullptr;
    }
    return block;
}

void FreeBlock(void* userData, void* block)
{
    if (!block)
        return;
    Release(StateOf(userData), HeldBytes(block));
    std::free(block);
}

// A block changes size by moving into a fresh one, which is counted before
// the old one is given back. One that still holds the size and would not
// give back half of itself stays, and so does a shrinking one when the fresh
// block is refused.
void* ReallocateBlock(void* userData, void* block, duk_size_t size)
{
    if (!block)
        return AllocateBlock(userData, size);
    if (size == 0) {
        FreeBlock(userData, block);
        return nullptr;
    }
    const size_t usable = malloc_usable_size(block);
    const bool fits = size <= usable;
    if (fits && size >= usable / 2)
        return block;
    HeapState& state = StateOf(userData);
    const bool refusedBefore = state.memoryRefused;
    void* moved = AllocateBlock(userData, size);
    if (!moved) {
        if (!fits)
            return nullptr;
        state.memoryRefused = refusedBefore;
        return block;
    }
    std::memcpy(moved, block, std::min<size_t>(size, usable));
    FreeBlock(userData, block);
    return moved;
}

// Ends the running call once its deadline has passed; Duktape asks this every
// few hundred thousand instructions and unwinds the call while it says so.
int CheckDeadline(HeapState& state)
{
    if (!state.timedOut && Clock::now() >= state.deadline)
        state.timedOut = true;
    return state.timedOut ? 1 : 0;
}

// SplitMix64; the top 53 bits make a double in [0, 1).
double NextRandom(HeapState& state)
{
    uint64_t z = state.randomState += 0x9E3779B97F4A7C15u;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * 0x1.0p-53;
}

// Duktape calls this for an error no protected call catches, and aborts when
// it returns. Every entry into the heap sets the exit it jumps back to.
void OnFatalError(void* userData, const char*)
{
    HeapState& state = StateOf(userData);
    if (state.fatalExitSet)
        std::longjmp(state.fatalExit, 1);
}

// The arguments of a call, already in the engine's encoding: the bodies below
// run inside Duktape, where an error unwinds without destructors, so they
// touch only plain data.
struct Argument {
    Value::Kind kind = Value::Kind::Empty;
    double number = 0.0;
    bool flag = false;
    std::string text;
};

struct Source {
    const char* text;
    size_t length;
};

struct CallRequest {
    Source function;
    const Argument* arguments;
    size_t count;
};

// The packaged built-in tables always hold `performance` (a wall clock) and
// `Duktape` (whose finalizers would run script code while a heap is
// destroyed, outside any time limit): they are taken off the global object.
// So are the engine's extensions to the language that no behaviour program
// needs: CBOR (compiled out, DuktapeConfig.in), the text encodings of the
// web and the plain buffers of Uint8Array.
duk_ret_t RemoveHostObjectsBody(duk_context* context, void*)
{
    duk_push_global_object(context);
    for (const char* name : {"performance", "Duktape", "CBOR", "TextEncoder", "TextDecoder"})
        duk_del_prop_string(context, -1, name);
    duk_get_prop_string(context, -1, "Uint8Array");
    duk_del_prop_string(context, -1, "allocPlain");
    duk_del_prop_string(context, -1, "plainOf");
    return 0;
}

duk_ret_t CompileBody(duk_context* context, void* request)
{
    const auto* source = static_cast<const Source*>(request);
    duk_compile_lstring(context, 0, source->text, source->length);
    return 1;
}

// [function] -> [what it returned]
duk_ret_t RunBody(duk_context* context, void*)
{
    duk_call(context, 0);
    return 1;
}

// The most characters of a thrown text, and of an error's name and of its
// message, that the refusal's text holds. The script may throw megabytes:
// joining them whole would copy them, and a copy that the engine has no room
// for would turn the code's refusal into a lack of memory.
constexpr duk_size_t MostDescribedCharacters = 1024;

// [value] -> [text]: the value as a text, its start only. A text is not
// copied; anything else may run the script's own code to become one.
void ToTextStart(duk_context* context)
{
    duk_to_string(context, -1);
    if (duk_get_length(context, -1) > MostDescribedCharacters)
        duk_substring(context, -1, 0, MostDescribedCharacters);
}

// [error] -> [error, text]: a property of the error as a text, or the text
// the language gives in its place when the error has none.
void PushErrorPart(duk_context* context, duk_idx_t error, const char* property, const char* absent)
{
    duk_get_prop_string(context, error, property);
    if (duk_is_undefined(context, -1)) {
        duk_pop(context);
        duk_push_string(context, absent);
        return;
    }
    ToTextStart(context);
}

// Whether a text ends with a line as the compiler ends its errors' messages:
// " (line N)", or " (line N, end of input)".
bool EndsWithLine(duk_context* context, duk_idx_t text, int line)
{
    duk_size_t length = 0;
    const char* bytes = duk_get_lstring(context, text, &length);
    const std::string_view written(bytes, length);
    for (const char* place : {"", ", end of input"}) {
        char ending[64];
        std::snprintf(ending, sizeof ending, " (line %d%s)", line, place);
        if (written.ends_with(ending))
            return true;
    }
    return false;
}

// [thrown value] -> [thrown value, its text]: a thrown text's start, or an
// error's name and message joined as the language's Error.prototype.toString
// joins them, each bounded; when asked, the line where the engine says the
// error was made follows, unless the text already ends with it (a syntax
// error that eval or Function met in the code given to them names its line).
void PushDescription(duk_context* context, bool withLine)
{
    const duk_idx_t thrown = duk_normalize_index(context, -1);
    if (!duk_is_error(context, thrown)) {
        duk_dup(context, thrown);
        ToTextStart(context);
        return;
    }
    PushErrorPart(context, thrown, "name", "Error");
    PushErrorPart(context, thrown, "message", "");
    if (duk_get_length(context, -1) == 0) {
        duk_pop(context);
    } else if (duk_get_length(context, -2) == 0) {
        duk_remove(context, -2);
    } else {
        duk_push_string(context, ": ");
        duk_insert(context, -2);
        duk_concat(context, 3);
    }
    if (!withLine)
        return;
    duk_get_prop_string(context, thrown, "lineNumber");
    // The number may be the script's own: it is clamped to an int.
    const int line = duk_is_number(context, -1) ? static_cast<int>(duk_get_int(context, -1)) : 0;
    duk_pop(context);
    if (line >= 1 && !EndsWithLine(context, -1, line)) {
        duk_push_sprintf(context, " (line %d)", line);
        duk_concat(context, 2);
    }
}

// [thrown value] -> [its text]. The compiler's errors end with their line
// already; an error the code threw as it ran gets the line it was made at.
duk_ret_t DescribeCompileErrorBody(duk_context* context, void*)
{
    PushDescription(context, false);
    return 1;
}

duk_ret_t DescribeThrownBody(duk_context* context, void*)
{
    PushDescription(context, true);
    return 1;
}

// [thrown value] -> throws its text, or undefined when none could be made.
// The text is made inside the call, under its time limit: turning a thrown
// object into text may run the script's own code. Making it does not change
// why the code was refused: a lack of memory counts only when the code itself
// met one.
duk_ret_t ThrowDescribed(duk_context* context, duk_safe_call_function describe)
{
    duk_memory_functions memory;
    duk_get_memory_functions(context, &memory);
    HeapState& state = StateOf(memory.udata);
    const bool codeMetLackOfMemory = state.memoryRefused;
    if (duk_safe_call(context, describe, nullptr, 1, 1) != DUK_EXEC_SUCCESS) {
        duk_pop(context);
        duk_push_undefined(context);
    }
    state.memoryRefused = codeMetLackOfMemory;
    return duk_throw(context);
}

// Adds the code; when the engine refuses it, what is thrown on is the
// refusal's text.
duk_ret_t AddCodeBody(duk_context* context, void* request)
{
    if (duk_safe_call(context, CompileBody, request, 0, 1) != DUK_EXEC_SUCCESS)
        return ThrowDescribed(context, DescribeCompileErrorBody);
    if (duk_safe_call(context, RunBody, nullptr, 1, 1) != DUK_EXEC_SUCCESS)
        return ThrowDescribed(context, DescribeThrownBody);
    return 1;
}

duk_ret_t EvalBody(duk_context* context, void* request)
{
    const auto* source = static_cast<const Source*>(request);
    duk_eval_lstring(context, source->text, source->length);
    return 1;
}

void PushArgument(duk_context* context, const Argument& argument)
{
    switch (argument.kind) {
    case Value::Kind::Int:
    case Value::Kind::Float:
    case Value::Kind::Double:
        duk_push_number(context, argument.number);
        break;
    case Value::Kind::Bool:
        duk_push_boolean(context, argument.flag);
        break;
    case Value::Kind::Text:
        duk_push_lstring(context, argument.text.data(), argument.text.size());
        break;
    case Value::Kind::Empty:
    case Value::Kind::Pointer:
        duk_push_undefined(context);
        break;
    }
}

duk_ret_t CallBody(duk_context* context, void* request)
{
    const auto* call = static_cast<const CallRequest*>(request);
    duk_push_global_object(context);
    duk_get_prop_lstring(context, -1, call->function.text, call->function.length);
    for (size_t i = 0; i < call->count; ++i)
        PushArgument(context, call->arguments[i]);
    duk_call(context, static_cast<duk_idx_t>(call->count));
    return 1;
}

Argument ToArgument(const Value& value)
{
    Argument argument;
    argument.kind = value.GetKind();
    switch (argument.kind) {
    case Value::Kind::Int:
    case Value::Kind::Float:
    case Value::Kind::Double:
        value.ToDouble(argument.number);
        break;
    case Value::Kind::Bool:
        value.ToBool(argument.flag);
        break;
    case Value::Kind::Text:
        argument.text = Cp932ToUtf8(value.AsText());
        break;
    case Value::Kind::Empty:
    case Value::Kind::Pointer:
        break;
    }
    return argument;
}

class DuktapeEngine final : public ScriptEngine {
public:
    explicit DuktapeEngine(const EngineSettings& settings)
    {
        state.memoryCap = settings.memoryCap;
        state.pool = settings.pool;
        state.timeLimit = settings.timeLimit;
        state.randomState = settings.seed;
    }

    ~DuktapeEngine() override
    {
        if (context)
            duk_destroy_heap(context);
    }

    DuktapeEngine(const DuktapeEngine&) = delete;
    DuktapeEngine& operator=(const DuktapeEngine&) = delete;

    // False when the heap cannot be made or holds more than the caps allow;
    // the destructor then gives back what it took.
    bool Open()
    {
        const size_t room = state.pool ? state.pool->Room() : 0;
        state.opening = true;
        Value ignored;
        const bool made = CreateHeap() && SUCCEEDED(Protected(RemoveHostObjectsBody, nullptr, ignored));
        state.opening = false;
        if (state.pool && state.pool->Overdrawn()) {
            state.pool->NoteHeapMissed(room);
            return false;
        }
        return made && state.memoryUsed <= state.memoryCap;
    }

    HRESULT AddCode(std::string_view code) override
    {
        std::string utf8 = Cp932ToUtf8(code);
        Source source{utf8.data(), utf8.size()};
        Value ignored;
        std::string thrown;
        const HRESULT added = Protected(AddCodeBody, &source, ignored, &thrown);
        codeError = added == E_FAIL ? std::move(thrown) : std::string();
        return added;
    }

    HRESULT Eval(std::string_view expression, Value& result) override
    {
        std::string utf8 = Cp932ToUtf8(expression);
        Source source{utf8.data(), utf8.size()};
        return Protected(EvalBody, &source, result);
    }

    HRESULT Call(std::string_view function, std::span<const Value> arguments, Value& result) override
    {
        std::string name = Cp932ToUtf8(function);
        std::vector<Argument> converted;
        converted.reserve(arguments.size());
        for (const Value& argument : arguments)
            converted.push_back(ToArgument(argument));
        CallRequest request{{name.data(), name.size()}, converted.data(), converted.size()};
        return Protected(CallBody, &request, result);
    }

    const std::string& CodeError() const override { return codeError; }
    size_t MemoryUsed() const override { return state.memoryUsed; }
    void SetTimeLimit(std::chrono::milliseconds limit) override { state.timeLimit = limit; }
    bool LastCallStopped() const override { return state.stopped; }

private:
    // Runs a body as a protected call under the time limit and reads what it
    // left: an error (or a fatal error, after which the heap is given up)
    // makes the result empty. When asked, a text the failed call threw is
    // read too.
    HRESULT Protected(duk_safe_call_function body, void* request, Value& result, std::string* thrown = nullptr)
    {
        result = Value();
        if (!context)
            return E_FAIL;
        duk_int_t status = RunGuarded(body, request);
        if (status == FatalStatus) {
            // The heap's state is unknown: it is left as it is, not destroyed.
            context = nullptr;
            return E_FAIL;
        }
        // A call that ran past its limit has timed out however it ended:
        // work the engine does where no check looks costs like a loop.
        if (status == DUK_EXEC_SUCCESS && !state.timedOut)
            result = ReadTop();
        if (thrown && status != DUK_EXEC_SUCCESS && duk_is_string(context, -1)) {
            duk_size_t length = 0;
            const char* text = duk_get_lstring(context, -1, &length);
            *thrown = Utf8ToCp932(std::string_view(text, length));
        }
        duk_pop(context);
        if (state.timedOut)
            return E_SCRIPT_TIMEOUT;
        if (status == DUK_EXEC_SUCCESS)
            return S_OK;
        return state.memoryRefused ? E_OUTOFMEMORY : E_FAIL;
    }

    static constexpr duk_int_t FatalStatus = -1;

    // Only plain locals in this and the next: a fatal error comes back
    // through longjmp.
    bool CreateHeap()
    {
        if (setjmp(state.fatalExit) != 0) {
            state.fatalExitSet = false;
            return false;
        }
        state.fatalExitSet = true;
        context = duk_create_heap(AllocateBlock, ReallocateBlock, FreeBlock, &state, OnFatalError);
        state.fatalExitSet = false;
        return context != nullptr;
    }

    duk_int_t RunGuarded(duk_safe_call_function body, void* request)
    {
        state.memoryRefused = false;
        state.timedOut = false;
        // Making the heap runs none of the scripts' code: no limit of theirs
        // may refuse it, however slow the build.
        state.deadline = state.opening ? Clock::time_point::max() : Clock::now() + state.timeLimit;
        if (setjmp(state.fatalExit) != 0) {
            vorn2_duk_call_ends();
            stackFloor = 0;
            state.fatalExitSet = false;
            state.deadline = Clock::time_point::max();
            return FatalStatus;
        }
        state.fatalExitSet = true;
        stackFloor = StackPosition() - CheckedStack;
        vorn2_duk_call_begins(context);
        duk_int_t status = duk_safe_call(context, body, request, 0, 1);
        vorn2_duk_call_ends();
        // Once a check has said so, every instruction throws: a call that
        // still succeeded ran none after it.
        state.stopped = state.timedOut && status != DUK_EXEC_SUCCESS;
        CheckDeadline(state);
        stackFloor = 0;
        state.fatalExitSet = false;
        state.deadline = Clock::time_point::max();
        return status;
    }

    Value ReadTop() const
    {
        switch (duk_get_type(context, -1)) {
        case DUK_TYPE_BOOLEAN:
            return Value(duk_get_boolean(context, -1) != 0);
        case DUK_TYPE_NUMBER:
            return Value(static_cast<double>(duk_get_number(context, -1)));
        case DUK_TYPE_STRING: {
            duk_size_t length = 0;
            const char* text = duk_get_lstring(context, -1, &length);
            return Value(Utf8ToCp932(std::string_view(text, length)));
        }
        default:
            return Value();
        }
    }

    HeapState state;
    duk_context* context = nullptr;
    std::string codeError;
};

} // namespace

std::unique_ptr<ScriptEngine> CreateScriptEngine(const EngineSettings& settings)
{
    if (settings.pool && !settings.pool->HasRoomForHeap())
        return nullptr;
    auto engine = std::make_unique<DuktapeEngine>(settings);
    if (!engine->Open())
        return nullptr;
    return engine;
}

} // namespace vorn2::script

extern "C" int vorn2_script_timed_out(void* userData)
{
    return vorn2::script::CheckDeadline(vorn2::script::StateOf(userData));
}

extern "C" double vorn2_script_random(void* userData)
{
    return vorn2::script::NextRandom(vorn2::script::StateOf(userData));
}

extern "C" int vorn2_script_stack_spent(void)
{
    return vorn2::script::StackPosition() < vorn2::script::stackFloor ? 1 : 0;
}

extern "C" double vorn2_script_date_now(void)
{
    return vorn2::GameTime().Milliseconds();
}
