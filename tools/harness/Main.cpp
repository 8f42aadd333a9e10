// vorn2-harness: runs the game without a screen, driven by actions.
//
//   vorn2-harness [--game DIR] [--seed N] [--script-ms MS] [--gl] ACTION...
//
// See Usage below. Exits 0 when every action succeeded; otherwise the first
// failing action is named on standard error and the rest do not run.

#include "tools/harness/Harness.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

using namespace vorn2;

namespace {

// The codes let a caller tell a bad command line (2) and a failed start-up (3) from a failed
// action (1).
constexpr int ExitSucceeded = 0;
constexpr int ExitActionFailed = 1;
constexpr int ExitUsage = 2;
constexpr int ExitStartupFailed = 3;

void PrintUsage()
{
    // The help goes to standard error. main prints it for every argument problem, whichever flag
    // caused it.
    std::fputs("usage: vorn2-harness [--game DIR] [--seed N] [--script-ms MS] [--gl] ACTION...\n"
               "  --game DIR          the game folder (default: the current folder)\n"
               "  --seed N            seed of the random generator (default 1)\n"
               "  --script-ms MS      the time limit of a script call and of a battle step's scripts\n"
               "                      (default 2000)\n"
               "  --gl                draw with OpenGL into a window (needs a display)\n"
               "actions, run in order:\n"
               "  --run FILE          run an event script (a path in the game folder)\n"
               "  --frames N          advance N frames (20 ms of game time each unless --frame-ms)\n"
               "  --frame-ms MS       the game time of each following frame\n"
               "  --input FILE        feed the events of FILE during the next --frames\n"
               "                      lines: FRAME mouse TYPE X Y | FRAME key VK | FRAME drop PATH\n"
               "  --load PATH         load a save file (a path in the game folder)\n"
               "  --save PATH         save the game (a path in the game folder)\n"
               "  --dump FILE         write the game state as JSON\n"
               "  --screenshot FILE   write the last frame as PNG (with --gl only)\n",
               stderr);
}

// The text is read into a long long first and then checked against the range. For example, "--seed
// 4294967296" parses but is above UINT32_MAX and fails, and "--seed 5s" fails the ptr == end test.
bool ParseNumber(std::string_view text, long long low, long long high, long long& value)
{
    const char* end = text.data() + text.size();
    auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end && value >= low && value <= high;
}

// flag and argument are kept only to name the action when it fails. run gets the argument back
// when it is called.
struct Action {
    std::string flag;
    std::string argument;
    std::function<bool(Harness&, const std::string&, std::string&)> run;
};

using ActionRunner = bool (Harness::*)(const std::string&, std::string&);

struct ActionKind {
    const char* flag;
    ActionRunner run;
};

// The actions whose argument goes to Harness unchanged, each paired with the member function that
// runs it. --frames and --frame-ms are handled separately because their numbers are checked while
// the arguments are read.
const ActionKind ActionKinds[] = {
    {"--run", &Harness::RunScript},   {"--input", &Harness::QueueInput}, {"--load", &Harness::LoadGame},
    {"--save", &Harness::SaveGame},   {"--dump", &Harness::Dump},        {"--screenshot", &Harness::Screenshot},
};

bool ParseArguments(int argc, char** argv, Harness::Settings& settings, std::vector<Action>& actions)
{
    // Settings and actions may be mixed in any order. All parsing ends before Start, so "--frames
    // 10 --seed 3" still starts with seed 3.
    for (int i = 1; i < argc; ++i) {
        std::string_view flag = argv[i];
        if (flag == "--gl") {
            settings.openGl = true;
            continue;
        }
        // Every flag except --gl takes an argument, so a flag in last place with nothing after it
        // is a usage error.
        if (i + 1 >= argc)
            return false;
        // i is moved past the argument, so the loop continues at the next flag.
        std::string argument = argv[++i];
        long long number = 0;
        if (flag == "--game") {
            settings.gameFolder = argument;
        } else if (flag == "--seed") {
            if (!ParseNumber(argument, 0, UINT32_MAX, number))
                return false;
            settings.seed = static_cast<uint32_t>(number);
        } else if (flag == "--script-ms") {
            if (!ParseNumber(argument, 1, 3600000, number))
                return false;
            settings.scriptMilliseconds = static_cast<int>(number);
        } else if (flag == "--frames") {
            // "--frames 0" is accepted and becomes an action that advances no frames.
            if (!ParseNumber(argument, 0, INT32_MAX, number))
                return false;
            int count = static_cast<int>(number);
            // The count is fixed now and captured; the string the action is later given is
            // ignored.
            actions.push_back({std::string(flag), argument, [count](Harness& harness, const std::string&,
                                                                    std::string& error) {
                                   return harness.AdvanceFrames(count, error);
                               }});
        } else if (flag == "--frame-ms") {
            if (!ParseNumber(argument, 1, 60000, number))
                return false;
            int milliseconds = static_cast<int>(number);
            // The game time per frame is set only when the action is reached in order, so it
            // applies to the --frames actions that come after it.
            actions.push_back({std::string(flag), argument, [milliseconds](Harness& harness, const std::string&,
                                                                           std::string& error) {
                                   return harness.SetFrameMilliseconds(milliseconds, error);
                               }});
        } else {
            // A flag is looked up in ActionKinds only after every other flag has failed to match,
            // so an unknown flag leaves kind null.
            const ActionKind* kind = nullptr;
            for (const ActionKind& candidate : ActionKinds) {
                if (flag == candidate.flag)
                    kind = &candidate;
            }
            if (!kind)
                return false;
            // The member-function pointer is copied into the lambda, so the action does not depend
            // on the table entry.
            ActionRunner run = kind->run;
            actions.push_back({std::string(flag), argument,
                               [run](Harness& harness, const std::string& argument, std::string& error) {
                                   return (harness.*run)(argument, error);
                               }});
        }
    }
    // A command line with settings but no action is a usage error, so the game is never started
    // for nothing.
    return !actions.empty();
}

} // namespace

int main(int argc, char** argv)
{
    Harness::Settings settings;
    std::vector<Action> actions;
    if (!ParseArguments(argc, argv, settings, actions)) {
        PrintUsage();
        return ExitUsage;
    }

    Harness harness;
    std::string error;
    // Start runs only after the whole command line has been checked, so a bad argument never
    // starts the game.
    if (!harness.Start(settings, error)) {
        std::fprintf(stderr, "vorn2-harness: start-up failed: %s\n", error.c_str());
        return ExitStartupFailed;
    }
    // The actions run in command-line order. The first one that fails ends the run, and the ones
    // after it never run.
    for (const Action& action : actions) {
        if (!action.run(harness, action.argument, error)) {
            std::fprintf(stderr, "vorn2-harness: %s %s failed: %s\n", action.flag.c_str(), action.argument.c_str(),
                         error.c_str());
            return ExitActionFailed;
        }
    }
    // Finish runs only after every action has succeeded. Any failure it reports is named as an
    // --input failure.
    if (!harness.Finish(error)) {
        std::fprintf(stderr, "vorn2-harness: --input failed: %s\n", error.c_str());
        return ExitActionFailed;
    }
    return ExitSucceeded;
}
