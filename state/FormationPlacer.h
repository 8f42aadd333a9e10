#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace vorn2 {

struct PatyRecord;

// Hands out distinct formation cells (offsets around the leader, in cell
// units) from fixed preference tables: long weapons fill the rows behind the
// leader, short ones the rows in front.
class FormationPlacer {
public:
    struct Cell {
        float x = 0.0f;
        float y = 0.0f;

        bool operator==(const Cell&) const = default;
    };

    static constexpr float LongWeaponLen = 100.0f;

    // The number of distinct cells the placer hands out.
    static constexpr int Capacity() { return 19; }
    // Every cell a member can stand on, the leader's first.
    static std::span<const Cell> AllCells();
    // The cell moved into the rectangle around every cell of AllCells.
    static Cell KeepInRange(Cell cell);

    void Take(Cell cell) { taken_.push_back(cell); }
    // The cells of the party's members (the slots before the first free one).
    void TakeParty(const PatyRecord& paty);
    bool IsTaken(Cell cell) const;

    // The first free cell of the table for the weapon length, taken; when all
    // twelve are taken, FallbackCell.
    Cell NextFreeCell(float weaponLen);
    // The first free cell of the table of every cell, taken; when none is
    // free, the table's last cell, not taken again.
    Cell FallbackCell();
    bool HasFreeCell() const;
    size_t TakenCount() const { return taken_.size(); }

private:
    bool TakeFirstFree(const Cell* table, size_t count, Cell& out);

    std::vector<Cell> taken_;
};

} // namespace vorn2
