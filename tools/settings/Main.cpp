// vorn2-settings: changes a setting of the game running on a game folder.
//
//   vorn2-settings [--game DIR] KIND VALUE
//
// KIND is a number or one of the names below; DIR defaults to the current
// folder. Exits 0 once the game has acknowledged the message.

#include "platform/DataPath.h"
#include "platform/instance/Instance.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

using namespace vorn2;

// Reads an optional game folder, a setting kind and a value from the command line, turns the value
// into one 32-bit word by the kind's float-or-int rule, and hands it to SendSettingsMessage once
// SetGameFolder has chosen the target folder. Bad arguments print the usage and exit with
// ExitUsage before anything is sent; a send that returns false exits with ExitNotAcknowledged.
constexpr int ExitSent = 0;
constexpr int ExitNotAcknowledged = 1;
constexpr int ExitUsage = 2;

struct NamedKind {
    const char* name;
    uint32_t kind;
};

// Names are checked before numbers in ParseKind, so a word in this table is never read as a
// numeric kind.
constexpr NamedKind NamedKinds[] = {
    {"front", SettingsKind::BringToFront}, {"scale", SettingsKind::CameraScale},
    {"bgm", SettingsKind::MusicVolume},    {"sound", SettingsKind::SoundVolume},
    {"skin", SettingsKind::WindowSkin},    {"adjust", SettingsKind::PixelAdjust},
};

void PrintUsage()
{
    std::fprintf(stderr,
                 "usage: vorn2-settings [--game DIR] KIND VALUE\n"
                 "  scale F    camera scale (float)\n"
                 "  bgm N      music volume, hundredths of a decibel\n"
                 "  sound N    sound volume, hundredths of a decibel\n"
                 "  skin N     window skin number\n"
                 "  adjust F   2D pixel offset (float)\n"
                 "  front N    bring the game to the front\n"
                 "  a number as KIND sends that kind; kinds 3 and 8 take a float, others an int\n");
}

bool ParseKind(const char* text, uint32_t& kind)
{
    for (const NamedKind& named : NamedKinds) {
        if (std::strcmp(text, named.name) == 0) {
            kind = named.kind;
            return true;
        }
    }
    // strtoul quietly negates text such as "-1" into a huge unsigned number, so a leading minus is
    // rejected by hand; the upper bound matters where unsigned long is 64-bit, e.g. "4294967296"
    // fails.
    char* end = nullptr;
    // Cleared first so that a range error left over from an earlier call is not taken for this
    // one.
    errno = 0;
    unsigned long number = std::strtoul(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || text[0] == '-' ||
        number > std::numeric_limits<uint32_t>::max())
        return false;
    kind = static_cast<uint32_t>(number);
    return true;
}

bool ParseValue(uint32_t kind, const char* text, uint32_t& value)
{
    char* end = nullptr;
    errno = 0;
    // Float kinds accept text such as "1.5"; every other kind needs a whole number within int32,
    // so "3000000000" is refused.
    if (SettingsKindIsFloat(kind)) {
        float number = std::strtof(text, &end);
        if (errno != 0 || end == text || *end != '\0')
            return false;
        value = SettingsValueFromFloat(number);
        return true;
    }
    long number = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || number < std::numeric_limits<int32_t>::min() ||
        number > std::numeric_limits<int32_t>::max())
        return false;
    value = SettingsValueFromInt(static_cast<int32_t>(number));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    int next = 1;
    std::string gameFolder = ".";
    // "--game" is only recognised as the very first argument and only when something follows it.
    if (next + 1 < argc && std::strcmp(argv[next], "--game") == 0) {
        gameFolder = argv[next + 1];
        next += 2;
    }
    uint32_t kind = 0;
    uint32_t value = 0;
    // Exactly two arguments must remain, and the kind is parsed first because it decides how the
    // value text is read.
    if (argc - next != 2 || !ParseKind(argv[next], kind) || !ParseValue(kind, argv[next + 1], value)) {
        PrintUsage();
        return ExitUsage;
    }

    SetGameFolder(gameFolder);
    if (!SendSettingsMessage(kind, value)) {
        std::fprintf(stderr, "vorn2-settings: no running game on %s acknowledged the message\n", gameFolder.c_str());
        return ExitNotAcknowledged;
    }
    return ExitSent;
}
