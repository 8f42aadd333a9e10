/*
 * Measures saving and loading a large save file through GameData. FullGame builds a SavedState in
 * code, writes it with WriteSaveFile into a fresh temporary game folder as Save/File01.Dat, and
 * loads it into a GameData. That GameData resolves person names through BenchServices. The save
 * benchmark writes the loaded data to a second file, and the load benchmark rereads the first. The
 * destructor removes the folder and everything in it.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

#include "platform/DataPath.h"
#include "state/GameData.h"
#include "state/SaveFile.h"

namespace vorn2 {
namespace {

class BenchServices : public StateServices {
public:
    // The transparent comparator std::less<> lets find take a string_view without building a
    // std::string.
    std::map<std::string, int, std::less<>> persons;

    int PasonId(std::string_view pason) const override
    {
        auto it = persons.find(pason);
        // An unknown name gives -1.
        return it == persons.end() ? -1 : it->second;
    }
};

// A full game: 8 parties of 8, 20 members in reserve, 200 variables, 100 items.
struct FullGame {
    FullGame()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vorn2-bench-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place and creates the directory, so pattern holds the
        // final path.
        folder = ::mkdtemp(pattern.data());
        SetGameFolder(folder);

        SavedState state;
        state.block.money = 1234567;
        state.stage = "Chapter 5: the long road";
        for (int i = 0; i < 200; ++i) {
            const std::string name = "var" + std::to_string(i);
            // Odd indexes hold numbers and even ones hold texts: var1 is 1.5, and var0 is "text
            // value 0".
            state.variables[name] = i % 2 ? VariableValue::Number(static_cast<float>(i) * 1.5f)
                                          : VariableValue::Text("text value " + std::to_string(i));
        }
        for (int id = 1; id <= 100; ++id)
            state.inventory[id] = {id, id % 99 + 1};
        // Makes 84 members. The first 64 fill 8 parties of 8, and the last 20 stay in the roster
        // only.
        for (int p = 0; p < 8 * 8 + 20; ++p) {
            const std::string name = "Member" + std::to_string(p);
            // Ids start at 1 and match the roster keys, so PasonId("Member0") gives 1.
            services.persons[name] = p + 1;
            MemberRecord record;
            SetFixedName(record.pason, name);
            SetFixedName(record.job, "Knight");
            record.level = 10 + p % 30;
            record.hp = 100.0f + static_cast<float>(p);
            SetFixedName(record.skills[0].name, "Fire");
            state.roster[p + 1] = record;
            if (p < 64) {
                // A new party starts at p = 0, 8, 16 and so on, and later slots join the last one
                // added. Slot x runs 0, 0.5, ..., 3.5 within each party.
                if (p % 8 == 0)
                    state.parties.emplace_back();
                PatySlot slot;
                SetFixedName(slot.name, name);
                slot.x = static_cast<float>(p % 8) * 0.5f;
                state.parties.back().slots.push_back(slot);
            }
        }
        ByteWriter out;
        WriteSaveFile(SaveVersion(), state, out);
        fileSize = out.Bytes().size();
        ReplaceFileContents("Save/File01.Dat", out.Bytes());
        // The data is loaded so that Save has a full game to write.
        data.Load("Save/File01.Dat");
    }
    ~FullGame()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    std::filesystem::path folder;
    BenchServices services;
    // Declared after services, so services exists by the time its address is taken here.
    GameData data{&services};
    size_t fileSize = 0;
};

void BM_SaveFullGame(benchmark::State& state)
{
    FullGame game;
    for (auto _ : state)
        benchmark::DoNotOptimize(game.data.Save("Save/File02.Dat"));
    state.counters["bytes"] = static_cast<double>(game.fileSize);
}
BENCHMARK(BM_SaveFullGame)->Unit(benchmark::kMicrosecond);

void BM_LoadFullGame(benchmark::State& state)
{
    FullGame game;
    for (auto _ : state)
        benchmark::DoNotOptimize(game.data.Load("Save/File01.Dat"));
    state.counters["members"] = static_cast<double>(game.data.Roster().size());
}
BENCHMARK(BM_LoadFullGame)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace vorn2
