// Conversions between UTF-8 and code page 932 over texts of each kind a data
// file or a script answers with.
#include "base/Text.h"

#include <benchmark/benchmark.h>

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

} // namespace
} // namespace vorn2
