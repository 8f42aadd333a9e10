// Changes the settings of the running game: scale, music and sound volumes,
// window skin, 2D pixel offset, or brings it to the front.

#include "core/InstanceGuard.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace vorn2;

namespace {

constexpr int ExitSent = 0;
constexpr int ExitNoGame = 1;
constexpr int ExitUsage = 2;

struct Setting {
    const char* name;
    uint32_t kind;
    bool isFloat;
};

const Setting Settings[] = {
    {"front", SettingsComeToFront, false}, {"scale", SettingsScale, true},
    {"bgm", SettingsMusicVolume, false},   {"sound", SettingsSoundVolume, false},
    {"skin", SettingsWindowSkin, false},   {"adjust", SettingsPixelOffset, true},
};

int Usage()
{
    std::fprintf(stderr, "usage: vorn2-settings front | scale <float> | bgm <int> | sound <int> | skin <int> | "
                         "adjust <float>\n"
                         "volumes are in hundredths of a decibel (0 is full volume)\n");
    return ExitUsage;
}

bool ParseFloat(const char* text, uint32_t& bits)
{
    char* end = nullptr;
    errno = 0;
    float value = std::strtof(text, &end);
    if (end == text || *end != '\0' || errno != 0 || !std::isfinite(value))
        return false;
    std::memcpy(&bits, &value, sizeof bits);
    return true;
}

bool ParseInt(const char* text, uint32_t& bits)
{
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || value < INT32_MIN || value > INT32_MAX)
        return false;
    bits = static_cast<uint32_t>(static_cast<int32_t>(value));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    for (const Setting& setting : Settings) {
        if (std::strcmp(argv[1], setting.name) != 0)
            continue;
        uint32_t value = 1;
        if (setting.kind != SettingsComeToFront) {
            if (argc != 3)
                return Usage();
            bool parsed = setting.isFloat ? ParseFloat(argv[2], value) : ParseInt(argv[2], value);
            if (!parsed)
                return Usage();
        } else if (argc != 2) {
            return Usage();
        }
        BroadcastMessage message;
        if (!message.Broadcast(setting.kind, value)) {
            std::fprintf(stderr, "vorn2-settings: no running game found\n");
            return ExitNoGame;
        }
        return ExitSent;
    }
    return Usage();
}
