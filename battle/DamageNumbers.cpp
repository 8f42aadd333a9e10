// Rising damage numbers, timed icons and markers.

#include "battle/DamageNumbers.h"

#include "graphics/Canvas.h"
#include "graphics/View.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace vorn2 {

namespace {

// A system plane of the installed canvas resources; empty when absent.
TexRect FindPlane(std::string_view name)
{
    CanvasResources* resources = GetCanvasResources();
    return resources ? resources->FindSystemPlane(name) : TexRect();
}

// The order of these names matches the NumberColour values 0 to 3, because the colour is used
// directly as the index.
constexpr const char* StripPlanes[DamageNumbers::ColourCount] = {"whitenum", "greennum", "rednum", "purplenum"};

// Entries whose time ran out before this step go; the others rise a pixel.
template <typename Entry>
void RiseAndExpire(std::vector<Entry>& entries)
{
    // Expired entries are removed before the others step, so an entry added with Lifetime 100
    // rises on 100 ticks and goes on the 101st. An entry added with 0 steps goes on its first tick
    // without rising.
    std::erase_if(entries, [](const Entry& entry) { return entry.stepsLeft <= 0; });
    for (Entry& entry : entries) {
        entry.offsetY -= 1;
        entry.stepsLeft -= 1;
    }
}

} // namespace

bool PlaceOnCanvas(const Vec3& screen, int32_t w, int32_t h, int32_t offsetY, uint32_t canvasWidth,
                   uint32_t canvasHeight, float& x, float& y)
{
    // x centres the box on the anchor: with screen.x 100 and w 20, x is 90. A negative offsetY
    // lifts y above the projected point.
    x = screen.x - static_cast<float>(w) * 0.5f;
    y = screen.y + static_cast<float>(offsetY);
    // Only a box lying wholly outside the canvas is rejected. One that is partly visible, or that
    // just touches an edge, still counts as placed.
    return !(y + static_cast<float>(h) < 0.0f || y > static_cast<float>(canvasHeight) ||
             x + static_cast<float>(w) < 0.0f || x > static_cast<float>(canvasWidth));
}

int64_t DamageNumbers::RoundAmount(double amount)
{
    // NaN fails every comparison below and has no integer value, so it is mapped to 0 first.
    if (std::isnan(amount))
        return 0;
    // 2.5 gives trunc(3.0) = 3, while -2.7 gives trunc(-2.2) = -2, so negative amounts move toward
    // zero.
    const double rounded = std::trunc(amount + 0.5);
    // 2^63 is exactly representable; anything from it up does not fit.
    constexpr double Limit = 9223372036854775808.0;
    if (rounded >= Limit)
        return std::numeric_limits<int64_t>::max();
    // -2^63 is itself the int64 minimum, so the strict test lets it through to the cast.
    if (rounded < -Limit)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(rounded);
}

const TexRect& DamageNumbers::Glyph(NumberColour colour, int digit) const
{
    // The table is laid out colour-major: Red (2) with digit 7 reads glyph 27.
    return glyphs[static_cast<size_t>(static_cast<int>(colour) * 10 + digit)];
}

void DamageNumbers::LoadGlyphs()
{
    // The row height is the white strip's height, and Add uses it to stack rows.
    rowHeight = FindPlane(StripPlanes[0]).h;
    for (int colour = 0; colour < ColourCount; ++colour) {
        // Each strip's origin is read once; the digit planes below are then shifted by it.
        const TexRect origin = FindPlane(StripPlanes[colour]);
        for (int digit = 0; digit < 10; ++digit) {
            char name[8];
            // The same names N0 to N9 are used for every colour. Only the strip offset tells the
            // colours apart, and 8 bytes hold "N9" with its terminator.
            std::snprintf(name, sizeof name, "N%d", digit);
            TexRect glyph = FindPlane(name);
            glyph.x += origin.x;
            glyph.y += origin.y;
            glyphs[static_cast<size_t>(colour * 10 + digit)] = std::move(glyph);
        }
    }
    // The flag is set even when planes were not found, so the empty rectangles stay and are not
    // looked up again.
    glyphsLoaded = true;
}

int64_t NumberEntry::Value() const
{
    int64_t value = 0;
    // Digits are stored least significant first, so the loop runs from the top: {5,2,1} with count
    // 3 gives 125.
    for (int i = digitCount - 1; i >= 0; --i)
        value = value * 10 + digits[static_cast<size_t>(i)];
    return value;
}

int DamageNumbers::Add(int64_t value, const Vec3& anchor, NumberColour colour, int32_t row)
{
    if (!glyphsLoaded)
        LoadGlyphs();
    // Clamped before the sign is dropped: the magnitude of INT64_MIN does not fit.
    int64_t shown = std::clamp<int64_t>(value, -MaxValue, MaxValue);
    // The clamp has already run, so negating here cannot overflow: -12345678 becomes -9999999 and
    // is shown as 9999999.
    shown = shown < 0 ? -shown : shown;

    NumberEntry entry;
    entry.colour = colour;
    // do-while so that 0 still yields one digit. MaxValue has seven digits, which fits MaxDigits.
    do {
        entry.digits[static_cast<size_t>(entry.digitCount++)] = static_cast<int32_t>(shown % 10);
        shown /= 10;
    } while (shown > 0);
    // Adjacent glyphs overlap by one column, matching the advance in Draw. Three glyphs 8 pixels
    // wide give 1 + 7 x 3 = 22.
    entry.width = 1;
    for (int i = 0; i < entry.digitCount; ++i)
        entry.width += Glyph(colour, entry.digits[static_cast<size_t>(i)]).w - 1;
    // Every number of a colour takes its height from that colour's 0 glyph.
    entry.height = Glyph(colour, 0).h;
    entry.anchor = anchor;
    entry.row = row;
    // Row 0 puts the number's bottom on the anchor, and each row lifts it by rowHeight more. With
    // both at 12, row 1 gives -24, and row -1 gives 0.
    entry.offsetY = -(row * rowHeight + entry.height);
    entry.stepsLeft = Lifetime;
    entries.push_back(entry);
    // The count includes the entry just added.
    return static_cast<int>(entries.size());
}

void DamageNumbers::Tick()
{
    RiseAndExpire(entries);
}

void DamageNumbers::Draw(const View& view, Canvas& canvas)
{
    for (const NumberEntry& entry : entries) {
        float x = 0.0f;
        float y = 0.0f;
        if (!PlaceOnCanvas(view.WorldToScreen(entry.anchor), entry.width, entry.height, entry.offsetY,
                           canvas.Width(), canvas.Height(), x, y))
            continue;
        // Truncation to whole pixels happens before the digit advance is added, so every glyph
        // lands on an integer position.
        x = std::trunc(x);
        y = std::trunc(y);
        int advance = 0;
        // The loop starts at the most significant digit, so the number reads left to right.
        for (int i = entry.digitCount - 1; i >= 0; --i) {
            const TexRect& glyph = Glyph(entry.colour, entry.digits[static_cast<size_t>(i)]);
            canvas.DrawTexRect(glyph, x + static_cast<float>(advance), y);
            advance += glyph.w - 1;
        }
    }
}

bool IconOverlayList::AddPlane(std::string_view name, const Vec3& anchor, int32_t steps)
{
    if (name.empty())
        return false;
    IconOverlayEntry entry;
    entry.name = name;
    entry.sprite = FindPlane(name);
    // A name that finds no plane, or a plane without texture, adds nothing.
    if (!entry.sprite.texture)
        return false;
    entry.anchor = anchor;
    // The sprite's bottom edge stands on the projected anchor.
    entry.offsetY = -entry.sprite.h;
    entry.stepsLeft = steps;
    return Insert(entry);
}

bool IconOverlayList::AddTimed(std::string_view name, const Vec3& anchor, int32_t steps)
{
    return AddPlane(name, anchor, steps);
}

bool IconOverlayList::AddMarker(std::string_view name, const Vec3& anchor)
{
    // A marker is given one step, so it rises once and goes only if its list is ticked.
    return AddPlane(name, anchor, 1);
}

bool IconOverlayList::Insert(const IconOverlayEntry& entry)
{
    // An entry counts as listed when its offset, anchor and texture object match; the name is not
    // compared.
    const bool listed = std::any_of(entries.begin(), entries.end(), [&](const IconOverlayEntry& other) {
        return other.offsetY == entry.offsetY && other.anchor.Equal(entry.anchor) &&
               other.sprite.texture == entry.sprite.texture;
    });
    if (listed)
        return false;
    entries.push_back(entry);
    return true;
}

void IconOverlayList::Tick()
{
    RiseAndExpire(entries);
}

void IconOverlayList::Draw(View& view)
{
    // An empty list returns before any canvas is begun.
    if (entries.empty())
        return;
    Canvas canvas;
    // When the back buffer cannot be begun, nothing is drawn and End is not called.
    if (FAILED(canvas.BeginBackBuffer(view.Device())))
        return;
    DrawEntries(view, canvas);
    canvas.End();
}

void IconOverlayList::DrawEntries(const View& view, Canvas& canvas)
{
    for (const IconOverlayEntry& entry : entries) {
        float x = 0.0f;
        float y = 0.0f;
        if (PlaceOnCanvas(view.WorldToScreen(entry.anchor), entry.sprite.w, entry.sprite.h, entry.offsetY,
                          canvas.Width(), canvas.Height(), x, y))
            canvas.DrawTexRect(entry.sprite, x, y);
    }
}

void IconOverlayList::Clear()
{
    // Textures are released before the entries are dropped.
    for (IconOverlayEntry& entry : entries)
        entry.ReleaseTexture();
    entries.clear();
}

} // namespace vorn2
