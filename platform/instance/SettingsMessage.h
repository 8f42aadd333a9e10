#pragma once

#include <bit>
#include <cstdint>

namespace vorn2 {

// One request to the running copy of the game: what to change and the new
// value, an int or the bits of a float32 depending on the kind. Sent raw.
struct SettingsMessage {
    uint32_t kind;
    uint32_t value;
};
static_assert(sizeof(SettingsMessage) == 8);

namespace SettingsKind {
constexpr uint32_t BringToFront = 1; // value ignored; a second copy sends 1
constexpr uint32_t CameraScale = 3;  // float
constexpr uint32_t MusicVolume = 5;  // int, hundredths of a decibel
constexpr uint32_t SoundVolume = 6;  // int, hundredths of a decibel
constexpr uint32_t WindowSkin = 7;   // int, skin number
constexpr uint32_t PixelAdjust = 8;  // float, the 2D pixel offset
} // namespace SettingsKind

// Whether a kind carries a float; every other kind carries an int.
constexpr bool SettingsKindIsFloat(uint32_t kind)
{
    return kind == SettingsKind::CameraScale || kind == SettingsKind::PixelAdjust;
}

constexpr uint32_t SettingsValueFromFloat(float value)
{
    return std::bit_cast<uint32_t>(value);
}

constexpr float SettingsValueAsFloat(uint32_t value)
{
    return std::bit_cast<float>(value);
}

constexpr uint32_t SettingsValueFromInt(int32_t value)
{
    return static_cast<uint32_t>(value);
}

constexpr int32_t SettingsValueAsInt(uint32_t value)
{
    return static_cast<int32_t>(value);
}

} // namespace vorn2
