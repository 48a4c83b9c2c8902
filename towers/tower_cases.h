// The tower case file and its case loop, shared by both tower programs.
#pragma once

#include <cstdint>

#include "batch_main.h"

// The tower case file, looked up in the working directory.
inline constexpr char TOWER_CASE_FILE[] = "tolvane.in";

// One block kind: its three dimensions in the order read.
struct Block {
    std::int32_t x;
    std::int32_t y;
    std::int32_t z;
};

// The most Blocks any tower solver takes in one case.
constexpr std::int32_t MAX_CASE_BLOCKS = 332;

// Solves one case: count Blocks at blocks (none when count is negative). Returns the height.
using TowerSolver = std::int32_t (*)(std::int32_t count, const Block* blocks);

// The tower case loop: reads counts and Blocks until the count 0 and writes one report line per
// case, each case solved with solve before the next count is read. A count above capacity
// (at most MAX_CASE_BLOCKS) is refused before its Blocks are read. An input with no number at all
// is an empty batch. Returns false with failure filled in on any other fault (see BatchLoop).
bool run_tower_cases(NumberReader& reader, ReportWriter& writer, BatchFailure& failure,
                     TowerSolver solve, std::int32_t capacity);
