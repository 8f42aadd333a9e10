#pragma once

#include <cstddef>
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

    void Take(Cell cell) { taken_.push_back(cell); }
    // The cells of the party's members (the slots before the first free one).
    void TakeParty(const PatyRecord& paty);
    bool IsTaken(Cell cell) const;

    // The first free cell of the table for the weapon length, taken; when all
    // twelve are taken, the fallback table's first free cell; when all of
    // those are taken too, (0, 0).
    Cell NextFreeCell(float weaponLen);

private:
    bool TakeFirstFree(const Cell* table, size_t count, Cell& out);

    std::vector<Cell> taken_;
};

} // namespace vorn2
