#pragma once

// The harness run as a program on a copy of the sample game in a temporary folder.

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace vorn2::tests {

namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::string Quote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The text of the value of the first "key" at or after from in a dump;
// empty when absent.
inline std::string ValueAfter(const std::string& json, size_t from, const std::string& key)
{
    const std::string quoted = "\"" + key + "\": ";
    size_t at = json.find(quoted, from);
    if (from == std::string::npos || at == std::string::npos)
        return "";
    at += quoted.size();
    const size_t end = json.find_first_of(",\n", at);
    return json.substr(at, end - at);
}

inline int CountOf(const std::string& text, const std::string& what)
{
    int count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

struct Part {
    std::string name;
    std::string label;
    int x = 0, y = 0, w = 0, h = 0;
    int CentreX() const { return x + w / 2; }
    int CentreY() const { return y + h / 2; }
};

// The parts of the first open window of that kind, as the dump lists them.
inline std::vector<Part> WindowParts(const std::string& json, const std::string& kind)
{
    std::vector<Part> parts;
    const size_t at = json.find("\"kind\": \"" + kind + "\"");
    if (at == std::string::npos)
        return parts;
    const size_t from = json.find("\"parts\": [", at);
    const size_t end = json.find("\"kind\": ", from);
    const std::string section = json.substr(from, end == std::string::npos ? std::string::npos : end - from);
    static const std::regex part(R"rx("name": "([^"]*)",\s*"label": "([^"]*)",\s*"rect": \[\s*(-?\d+),\s*)rx"
                                 R"rx((-?\d+),\s*(-?\d+),\s*(-?\d+)\s*\])rx");
    for (std::sregex_iterator it(section.begin(), section.end(), part), stop; it != stop; ++it)
        parts.push_back({(*it)[1], (*it)[2], std::stoi((*it)[3]), std::stoi((*it)[4]), std::stoi((*it)[5]),
                         std::stoi((*it)[6])});
    return parts;
}

inline std::optional<Part> FindPart(const std::vector<Part>& parts, const std::string& name)
{
    for (const Part& part : parts)
        if (part.name == name)
            return part;
    return std::nullopt;
}

// An input file with a left click in the middle of the rectangle (x, y,
// width, height) on frame 1.
inline std::string ClickOn(const std::vector<int>& rect)
{
    const int cx = rect[0] + rect[2] / 2;
    const int cy = rect[1] + rect[3] / 2;
    return "1 mouse 9 " + std::to_string(cx) + " " + std::to_string(cy) + "\n1 mouse 1 " + std::to_string(cx) + " " +
           std::to_string(cy) + "\n2 mouse 3 " + std::to_string(cx) + " " + std::to_string(cy) + "\n";
}

// A right-button drag from one point ("X Y") to another, over three frames.
inline std::string DragLines(const std::string& from, const std::string& to)
{
    return "0 mouse 9 " + from + "\n1 mouse 2 " + from + "\n2 mouse 9 " + to + "\n3 mouse 4 " + to + "\n";
}

struct RunResult {
    int exitCode = -1;
    std::string errors;
};

// A copy of game/ in a temporary folder, a private runtime folder for the
// instance lock, and the harness run on them.
class HarnessRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        game = folder.Path() / "game";
        fs::copy(fs::path(VORN2_SOURCE_DIR) / "game", game, fs::copy_options::recursive);
        runtime = folder.Path() / "run";
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
    }

    RunResult Run(const std::vector<std::string>& arguments)
    {
        std::string command = "XDG_RUNTIME_DIR=" + Quote(runtime.string()) + " ALSOFT_DRIVERS=null " +
                              Quote(std::string(VORN2_BINARY_DIR) + "/tools/harness/vorn2-harness") + " --game " +
                              Quote(game.string());
        for (const std::string& argument : arguments)
            command += " " + Quote(argument);
        fs::path errors = folder.Path() / "stderr.txt";
        command += " 2>" + Quote(errors.string()) + " >/dev/null";
        int status = std::system(command.c_str());
        RunResult result;
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.errors = ReadFile(errors);
        return result;
    }

    fs::path Out(const std::string& name) const { return folder.Path() / name; }

    // Steps dumping after each group of frames into prefix1.json and on.
    std::vector<std::string> DumpSeries(const std::string& prefix, int dumps, int frames) const
    {
        std::vector<std::string> steps;
        for (int i = 1; i <= dumps; ++i)
            steps.insert(steps.end(),
                         {"--frames", std::to_string(frames), "--dump", Out(prefix + std::to_string(i) + ".json")});
        return steps;
    }

    tests::TempFolder folder;
    fs::path game;
    fs::path runtime;
};

} // namespace vorn2::tests
