#pragma once

// The numbers that rise from units when they lose or gain HP or MP, and the
// single icons anchored at world points (timed icons and fixed markers).

#include "base/Geometry.h"
#include "graphics/Plane.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorn2 {

class Canvas;
class View;

// The colour of a number: which digit strip of the system planes it uses.
enum class NumberColour : int32_t {
    White = 0,  // "whitenum": damage
    Green = 1,  // "greennum": HP gained
    Red = 2,    // "rednum": MP lost
    Purple = 3, // "purplenum": MP gained
};

// One shown number: its digits, its size in pixels and where it stands.
struct NumberEntry {
    static constexpr int MaxDigits = 7;

    NumberColour colour = NumberColour::White;
    int32_t row = 0;
    int32_t digitCount = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::array<int32_t, MaxDigits> digits{}; // least significant first
    Vec3 anchor;
    int32_t offsetY = 0;
    int32_t stepsLeft = 0;

    // The number shown, from its digits.
    int64_t Value() const;
};

// Where something w x h pixels drawn about a projected anchor lands: x
// centred on it, y lifted by offsetY; false when it lies wholly off a canvas
// of the given size.
bool PlaceOnCanvas(const Vec3& screen, int32_t w, int32_t h, int32_t offsetY, uint32_t canvasWidth,
                   uint32_t canvasHeight, float& x, float& y);

// The rising numbers of a battle: each rises one pixel a battle step and is
// gone after 100 steps. The digit glyphs come from the system planes of the
// installed canvas resources, loaded on the first number.
class DamageNumbers {
public:
    static constexpr int32_t MaxValue = 9999999;
    static constexpr int32_t Lifetime = 100;
    static constexpr int ColourCount = 4;

    // int(amount + 0.5) as the hit resolution rounds its damage, saturated to
    // the 64-bit range (NaN gives 0), so that huge damage cannot overflow.
    static int64_t RoundAmount(double amount);

    // Shows |value|, at most MaxValue, at the anchor; row 1 stands one row
    // above row 0 (HP and MP of one heal). Returns the number of entries.
    int Add(int64_t value, const Vec3& anchor, NumberColour colour, int32_t row);
    // One battle step: every entry rises a pixel; expired entries go.
    void Tick();
    // Every entry on the screen, with a canvas already begun.
    void Draw(const View& view, Canvas& canvas);
    // The glyphs stay loaded.
    void Clear() { entries.clear(); }

    const std::vector<NumberEntry>& Entries() const { return entries; }
    int32_t RowHeight() const { return rowHeight; }
    const TexRect& Glyph(NumberColour colour, int digit) const;

private:
    void LoadGlyphs();

    int32_t rowHeight = 0;
    bool glyphsLoaded = false;
    std::array<TexRect, ColourCount * 10> glyphs; // 10 x colour + digit
    std::vector<NumberEntry> entries;             // oldest first
};

// One icon: a system plane standing on its anchor.
struct IconOverlayEntry {
    TexRect sprite;
    Vec3 anchor;
    int32_t offsetY = 0;
    int32_t stepsLeft = 0;
    // The system plane's name.
    std::string name;

    void ReleaseTexture() { sprite.texture.reset(); }
};

// Icons at world points. The effects' list holds timed icons ("levup") and
// is ticked; the battle's list holds markers placed by event scripts, which
// is never ticked, so they stay until cleared.
class IconOverlayList {
public:
    // False without a name or when the plane has no texture; otherwise the
    // result of Insert.
    bool AddTimed(std::string_view name, const Vec3& anchor, int32_t steps);
    bool AddMarker(std::string_view name, const Vec3& anchor);
    // False when an entry with the same offset, anchor and texture is listed.
    bool Insert(const IconOverlayEntry& entry);
    void Tick();
    // Begins its own canvas on the back buffer when there is anything to draw.
    void Draw(View& view);
    void DrawEntries(const View& view, Canvas& canvas);
    void Clear();

    const std::vector<IconOverlayEntry>& Entries() const { return entries; }

private:
    bool AddPlane(std::string_view name, const Vec3& anchor, int32_t steps);

    std::vector<IconOverlayEntry> entries; // oldest first
};

} // namespace vorn2
