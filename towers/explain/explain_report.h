// The lines tower_explain writes for one case.
#pragma once

#include <cstdint>

#include "report_writer.h"
#include "tower_block.h"

// Writes the lines of case case_number, of count Blocks at blocks (none when count is negative).
// With at least one Block and every dimension positive: the report line of the other tower
// programs, then one line per level of the tower solve_explain finds, bottom first, its Block
// numbered from 1. Otherwise one line "Case N: no tower: <reason>": the count is negative, or the
// first Block with a side of 0 or less and the first such side.
// REQUIRES: count <= MAX_CASE_BLOCKS.
void report_explained_case(ReportWriter& writer, std::int32_t case_number, std::int32_t count,
                           const Block* blocks);
