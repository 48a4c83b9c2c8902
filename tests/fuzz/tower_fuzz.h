// The check every tower fuzz target makes of the tower case loop.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "tower_cases.h"

// Runs the tower case loop with solve over the bytes and aborts unless it ends as the tower case
// file's rules say: success exactly at a terminating 0 (or for input with no number at all), one
// report line per case before that or before the fault, numbered from 1, and a refusal for a
// count above capacity. Returns the run.
LoopRun check_tower_loop(TowerSolver solve, std::int32_t capacity, const std::uint8_t* data,
                         std::size_t size);

// Runs the tower case loop of grouped (a program with a group solver) over the bytes and aborts
// unless it ends as one_at_a_time did and wrote the same bytes.
void check_grouped_loop(const TowerProgram& grouped, const LoopRun& one_at_a_time,
                        const std::uint8_t* data, std::size_t size);
