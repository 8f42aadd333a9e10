// Conversions between UTF-8 and code page 932 over texts of each kind a data
// file or a script answers with, and quotes of such texts on a line.
#include "base/Text.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace vorn2 {
namespace {

constexpr int Characters = 20000;

std::string Repeated(const std::string& piece, int times)
{
    std::string text;
    text.reserve(piece.size() * static_cast<size_t>(times));
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// One text of each kind in UTF-8, by the benchmark's argument.
const std::string& Utf8Text(int64_t kind)
{
    static const std::string texts[] = {
        Repeated("a", Characters),
        // Hiragana.
        Repeated("\xE3\x81\x82", Characters),
        // A Japanese sentence with a number in it: kanji, kana, ASCII.
        Repeated("\xE6\x94\xBB\xE6\x92\x83\xE5\x8A\x9B 12 \xE3\x81\xA7\xE3\x81\x99\xE3\x80\x82", Characters / 10),
        // An accented letter, which the code page lacks.
        Repeated("\xC3\xA9", Characters),
        // The replacement character, which a script's undecodable bytes become.
        Repeated("\xEF\xBF\xBD", Characters),
    };
    return texts[kind];
}

const char* const Kinds[] = {"ascii", "kana", "mixed", "lacking", "replacement"};

void BM_Utf8ToCp932(benchmark::State& state)
{
    const std::string& utf8 = Utf8Text(state.range(0));
    state.SetLabel(Kinds[state.range(0)]);
    std::string cp932;
    for (auto _ : state) {
        Utf8ToCp932(utf8, cp932);
        benchmark::DoNotOptimize(cp932.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(utf8.size()));
}
BENCHMARK(BM_Utf8ToCp932)->DenseRange(0, 4);

// The way back, over what the first three kinds become, and over bytes that
// are no character of the code page.
void BM_Cp932ToUtf8(benchmark::State& state)
{
    static const std::string malformed = Repeated("\x85\x40", Characters);
    const std::string cp932 = state.range(0) < 3 ? Utf8ToCp932(Utf8Text(state.range(0))) : malformed;
    state.SetLabel(state.range(0) < 3 ? Kinds[state.range(0)] : "malformed");
    std::string utf8;
    for (auto _ : state) {
        Cp932ToUtf8(cp932, utf8);
        benchmark::DoNotOptimize(utf8.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(cp932.size()));
}
BENCHMARK(BM_Cp932ToUtf8)->DenseRange(0, 3);

// A field of /proc/self/status, in kibibytes; 0 where the system has none.
long StatusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::strlen(field));
    }
    return 0;
}

// One character of each kind a hostile text may repeat, in UTF-8 and in code
// page 932 (whose text has no four-byte characters: the UTF-8 bytes of one
// are quoted as they stand).
const struct {
    const char* label;
    const char* utf8;
    const char* cp932;
} QuoteKinds[] = {
    {"ascii", "a", "a"},
    {"escape", "\x1B", "\x1B"},
    {"tab", "\t", "\t"},
    {"japanese", "\xE6\x97\xA5", "\x93\xFA"},
    {"malformed", "\xFF", "\x85\x40"},
    {"four-byte", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
};

// Quotes 100 MiB of one kind. The counter peak_MiB is how far the process's
// resident memory rose above what it held with the text made.
void QuoteHundredMiB(benchmark::State& state, std::string (*quote)(std::string_view), bool cp932)
{
    const auto& kind = QuoteKinds[state.range(0)];
    const std::string piece = cp932 ? kind.cp932 : kind.utf8;
    const std::string text = Repeated(piece, static_cast<int>((100 << 20) / piece.size()));
    state.SetLabel(kind.label);
    // Writing 5 there starts the peak afresh from what is resident now.
    std::FILE* peak = std::fopen("/proc/self/clear_refs", "w");
    if (peak) {
        std::fputs("5", peak);
        std::fclose(peak);
    }
    const long before = StatusKiB("VmRSS:");
    for (auto _ : state)
        benchmark::DoNotOptimize(quote(text));
    if (peak)
        state.counters["peak_MiB"] = static_cast<double>(StatusKiB("VmHWM:") - before) / 1024;
}

void BM_QuotedUtf8ForLine(benchmark::State& state)
{
    QuoteHundredMiB(state, QuotedUtf8ForLine, false);
}
BENCHMARK(BM_QuotedUtf8ForLine)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

void BM_QuotedForLine(benchmark::State& state)
{
    QuoteHundredMiB(state, QuotedForLine, true);
}
BENCHMARK(BM_QuotedForLine)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vorn2
