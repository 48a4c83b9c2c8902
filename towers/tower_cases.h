// The tower case file and its case loop, shared by both tower programs.
#pragma once

#include <cstdint>

#include "batch_main.h"
#include "tower_block.h"

// The tower case file, looked up in the working directory.
inline constexpr char TOWER_CASE_FILE[] = "tolvane.in";

// For a tower program's --help: what the tower case file holds; and the start of what the program
// prints, a string literal for the program to finish with how it finds the height.
#define TOWER_INPUT_FORMAT                                                           \
    "integers separated by white space, for each case a count n and then n blocks\n" \
    "of three edge lengths x y z; the count 0 ends the input.\n"
#define TOWER_ANSWERS                                                                  \
    "\"Case N: maximum height = H\", the greatest height H of a tower of the blocks\n" \
    "of case N, "

// Solves one case: count Blocks at blocks (none when count is negative). Returns the height, which
// for a tower of Blocks with positive dimensions is its true height, however tall.
using TowerSolver = std::int64_t (*)(std::int32_t count, const Block* blocks);

// Solves one case and writes its own lines for it, the first of them for case_number.
using TowerCaseReport = void (*)(ReportWriter& writer, std::int32_t case_number, std::int32_t count,
                                 const Block* blocks);

// Solves cases cases one after another, as the program's TowerSolver would one at a time and
// with the same static storage left behind: case i has counts[i] Blocks (none when it is below
// 1), which follow those of the cases before it in blocks; its height goes to heights[i].
using TowerGroupSolver = void (*)(std::int32_t cases, const std::int32_t* counts,
                                  const Block* blocks, std::int64_t* heights);

// What a tower program hands the case loop: its solver and the most Blocks it takes in one case
// (at most MAX_CASE_BLOCKS); or, for a program that writes more than the report line, report,
// which the loop then calls in place of solve and the report line, one case at a time (solve may
// then be null). Optionally, solve_group: the same solver for a group of cases of at most
// TOWER_GROUP_MAX_BLOCKS Blocks each (at most TOWER_GROUP_CASES of them); without one, or with a
// report, every case is solved on its own. Optionally, larger_program: another program that takes
// cases of up to larger_capacity Blocks, which the message refusing a count above capacity names.
struct TowerProgram {
    TowerSolver solve;
    std::int32_t capacity;
    TowerCaseReport report = nullptr;
    TowerGroupSolver solve_group = nullptr;
    const char* larger_program = nullptr;
    std::int32_t larger_capacity = 0;
};

// The tower case loop, a BatchLoop whose context is a TowerProgram: reads counts and Blocks until
// the count 0 and writes one report line per case, in file order. With a group solver, small
// cases whose bytes are already buffered are gathered and solved together; before any read that
// may wait for input, and before a fault is reported, every case read so far is solved and its
// report written, so what anyone can observe is what solving each case before reading the next
// gives. A count above the capacity is refused before its Blocks are read. An input with no number
// at all is an empty batch. Returns false with failure filled in on any other fault.
bool run_tower_cases(NumberReader& reader, ReportWriter& writer, BatchFailure& failure,
                     const void* program);
