/*
 * Three constant cell tables drive the placer: one for long weapons, one for short weapons, and a
 * fallback that lists every cell of both. A caller marks occupied cells with Take or TakeParty,
 * then asks NextFreeCell for each new member. Each answer is taken at once, so successive calls
 * return distinct cells while any fallback cell is still free.
 */
#include "state/FormationPlacer.h"

#include <algorithm>
#include <iterator>

#include "state/PatyRecord.h"

namespace vorn2 {

namespace {

using Cell = FormationPlacer::Cell;

// Order is preference: the leader's cell, then the rows at y 1 and 2, before the flank cells at x
// ±2 on the leader's row.
constexpr Cell LongWeaponCells[] = {
    {0, 0}, {-1, 0}, {1, 0}, {-0.5f, 1}, {0.5f, 1}, {0, 2},
    {-1.5f, 1}, {1.5f, 1}, {-1, 2}, {1, 2}, {-2, 0}, {2, 0},
};

// Mirrors the long table on negative y, so short weapons go in front; both tables end with the
// same two flank cells.
constexpr Cell ShortWeaponCells[] = {
    {0, 0}, {-0.5f, -1}, {0.5f, -1}, {-1.5f, -1}, {1.5f, -1}, {0, -2},
    {-1, -2}, {1, -2}, {-1, 0}, {1, 0}, {-2, 0}, {2, 0},
};

// Every cell of both tables above.
constexpr Cell FallbackCells[] = {
    {0, 0}, {-1, 0}, {1, 0}, {-0.5f, -1}, {0.5f, -1}, {-0.5f, 1}, {0.5f, 1},
    {-2, 0}, {2, 0}, {-1.5f, -1}, {1.5f, -1}, {-1.5f, 1}, {1.5f, 1},
    {0, 2}, {0, -2}, {-1, 2}, {1, 2}, {-1, -2}, {1, -2},
};

// Capacity is written as 19, so the build fails if the fallback table gains or loses a cell.
static_assert(std::size(FallbackCells) == FormationPlacer::Capacity());

// The rectangle around every cell above.
constexpr float MinCellX = -2.0f;
constexpr float MaxCellX = 2.0f;
constexpr float MinCellY = -2.0f;
constexpr float MaxCellY = 2.0f;

} // namespace

std::span<const FormationPlacer::Cell> FormationPlacer::AllCells()
{
    return FallbackCells;
}

FormationPlacer::Cell FormationPlacer::KeepInRange(Cell cell)
{
    // Each axis is clamped on its own; for example, {3, -0.5} becomes {2, -0.5}.
    return {std::clamp(cell.x, MinCellX, MaxCellX), std::clamp(cell.y, MinCellY, MaxCellY)};
}

void FormationPlacer::TakeParty(const PatyRecord& paty)
{
    const int count = paty.Count();
    for (int i = 0; i < count; ++i)
        Take({paty.slots[i].x, paty.slots[i].y});
}

bool FormationPlacer::IsTaken(Cell cell) const
{
    return std::find(taken_.begin(), taken_.end(), cell) != taken_.end();
}

// Scans in table order, so the earlier, preferred cell wins; out is written only when a cell is
// found.
bool FormationPlacer::TakeFirstFree(const Cell* table, size_t count, Cell& out)
{
    for (size_t i = 0; i < count; ++i) {
        const Cell& cell = table[i];
        if (!IsTaken(cell)) {
            Take(cell);
            out = cell;
            return true;
        }
    }
    return false;
}

FormationPlacer::Cell FormationPlacer::NextFreeCell(float weaponLen)
{
    Cell cell;
    // A length of exactly 100 counts as long.
    const bool longWeapon = weaponLen >= LongWeaponLen;
    const Cell* table = longWeapon ? LongWeaponCells : ShortWeaponCells;
    const size_t count = longWeapon ? std::size(LongWeaponCells) : std::size(ShortWeaponCells);
    if (TakeFirstFree(table, count, cell))
        return cell;
    return FallbackCell();
}

FormationPlacer::Cell FormationPlacer::FallbackCell()
{
    Cell cell;
    if (TakeFirstFree(FallbackCells, std::size(FallbackCells), cell))
        return cell;
    // With every cell taken, {1, -2} is returned without being pushed again, so TakenCount stops
    // growing.
    return FallbackCells[std::size(FallbackCells) - 1];
}

bool FormationPlacer::HasFreeCell() const
{
    return std::any_of(std::begin(FallbackCells), std::end(FallbackCells),
                       [this](const Cell& cell) { return !IsTaken(cell); });
}

} // namespace vorn2
