/*
 * Drives FormationPlacer, which hands out formation cells from tables chosen by weapon length and
 * records each cell it returns as taken. Sequences replay requests on a fresh placer and check
 * each answer and that it is now taken. Other tests fill the placer to capacity and seed it from a
 * party record. Cells compare exactly as floats.
 */
#include "state/FormationPlacer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "base/FixedName.h"
#include "state/PatyRecord.h"

namespace vorn2 {

// Lets gtest print Cells in failure messages; it sits in vorn2 so argument-dependent lookup finds
// it for FormationPlacer::Cell.
std::ostream& operator<<(std::ostream& out, const FormationPlacer::Cell& cell)
{
    return out << "(" << cell.x << ", " << cell.y << ")";
}

namespace {

using Cell = FormationPlacer::Cell;

struct Request {
    // Lengths of 100 or more use the long table and shorter ones the short table, as the "100 is
    // long" and "99.9 is short" sequences pin down.
    float weaponLen;
    Cell cell;
};

// Each sequence starts on an empty placer; requests run in order.
struct Sequence {
    const char* name;
    std::vector<Request> requests;
};

TEST(FormationPlacer, HandsOutCellsFromTheTableOfTheWeapon)
{
    // Long weapons fill rows 0 and up, and short ones start on row -1. Once a table's cells are
    // all taken, requests get the fallback table's free cells in its order. With nothing free, the
    // last fallback cell (1, -2) comes back again and again, for either length.
    const Sequence sequences[] = {
        {"three long, then a short one", {{120, {0, 0}}, {120, {-1, 0}}, {120, {1, 0}}, {50, {-0.5f, -1}}}},
        {"100 is long", {{100, {0, 0}}, {100, {-1, 0}}}},
        {"99.9 is short", {{99.9f, {0, 0}}, {99.9f, {-0.5f, -1}}}},
        {"long weapons until every cell is taken",
         {{120, {0, 0}},     {120, {-1, 0}},    {120, {1, 0}},     {120, {-0.5f, 1}},  {120, {0.5f, 1}},
          {120, {0, 2}},     {120, {-1.5f, 1}}, {120, {1.5f, 1}},  {120, {-1, 2}},     {120, {1, 2}},
          {120, {-2, 0}},    {120, {2, 0}},
          // The long table is used up: the fallback table's free cells follow.
          {120, {-0.5f, -1}}, {120, {0.5f, -1}}, {120, {-1.5f, -1}}, {120, {1.5f, -1}}, {120, {0, -2}},
          {120, {-1, -2}},   {120, {1, -2}},
          // Nothing is free: the last fallback cell, again and again.
          {120, {1, -2}},    {50, {1, -2}}}},
        {"short weapons until every cell is taken",
         {{50, {0, 0}},     {50, {-0.5f, -1}}, {50, {0.5f, -1}}, {50, {-1.5f, -1}}, {50, {1.5f, -1}},
          {50, {0, -2}},    {50, {-1, -2}},    {50, {1, -2}},    {50, {-1, 0}},     {50, {1, 0}},
          {50, {-2, 0}},    {50, {2, 0}},
          {50, {-0.5f, 1}}, {50, {0.5f, 1}},   {50, {-1.5f, 1}}, {50, {1.5f, 1}},   {50, {0, 2}},
          {50, {-1, 2}},    {50, {1, 2}},
          {50, {1, -2}}}},
        {"mixed weapons share the cells",
         {{50, {0, 0}}, {120, {-1, 0}}, {50, {-0.5f, -1}}, {120, {1, 0}}, {50, {0.5f, -1}}}},
    };
    for (const Sequence& sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        FormationPlacer placer;
        for (size_t i = 0; i < sequence.requests.size(); ++i) {
            const Request& request = sequence.requests[i];
            // The returned cell is recorded, so no later request in the sequence can get it again.
            EXPECT_EQ(placer.NextFreeCell(request.weaponLen), request.cell) << "request " << i;
            EXPECT_TRUE(placer.IsTaken(request.cell));
        }
    }
}

TEST(FormationPlacer, AFullPlacerStopsTaking)
{
    FormationPlacer placer;
    // Each FallbackCell call takes one cell, so Capacity() calls fill every cell.
    for (int i = 0; i < FormationPlacer::Capacity(); ++i) {
        EXPECT_TRUE(placer.HasFreeCell());
        placer.FallbackCell();
    }
    EXPECT_FALSE(placer.HasFreeCell());
    EXPECT_EQ(placer.TakenCount(), 19u);
    // Once full, both calls answer (1, -2) without recording it.
    EXPECT_EQ(placer.FallbackCell(), (Cell{1, -2}));
    EXPECT_EQ(placer.NextFreeCell(120), (Cell{1, -2}));
    EXPECT_EQ(placer.TakenCount(), 19u) << "the answer of a full placer is not taken again";
}

TEST(FormationPlacer, TakesEveryMemberCellOfAParty)
{
    PatyRecord paty;
    const Cell cells[] = {{0, 0}, {1.5f, 1}, {1.5f, 1}};
    for (const Cell& cell : cells) {
        PatySlot slot;
        SetFixedName(slot.name, "m" + std::to_string(paty.slots.size()));
        slot.x = cell.x;
        slot.y = cell.y;
        paty.slots.push_back(slot);
    }
    // A free slot ends the members: its cell stays free.
    PatySlot freeSlot;
    freeSlot.x = 2;
    paty.slots.push_back(freeSlot);

    FormationPlacer placer;
    // Marks the cell of each named slot, stopping at the first free slot; a cell shared by two
    // members counts twice.
    placer.TakeParty(paty);
    EXPECT_EQ(placer.TakenCount(), 3u) << "a shared cell is taken twice";
    EXPECT_TRUE(placer.IsTaken({1.5f, 1}));
    EXPECT_FALSE(placer.IsTaken({2, 0}));
    EXPECT_FALSE(placer.IsTaken({1.5f, 1.0001f})) << "cells compare exactly";
    // (0, 0) is taken, so the long table's next cell comes back.
    EXPECT_EQ(placer.NextFreeCell(120), (Cell{-1, 0}));
}

} // namespace
} // namespace vorn2
