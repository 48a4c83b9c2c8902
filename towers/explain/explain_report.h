// The lines tower_explain writes for one case.
#pragma once

#include <cstdint>

#include "report_writer.h"
#include "tower_block.h"

// The least height that tower_closure and tower_sorted cannot report.
inline constexpr std::int64_t TALL_TOWER = 1000000000;

// Writes the lines of case case_number, of count Blocks at blocks (none when count is negative).
// With at least one Block and every dimension positive: the report line of the other tower
// programs, with the height in 64 bits, then one line per level of the tower solve_explain finds,
// bottom first, its Block numbered from 1; before the levels of a tower of TALL_TOWER or more, a
// line saying that the other programs cannot report it. Otherwise one line
// "Case N: no tower: <reason>": the count is negative, or the first Block with a side of 0 or
// less and the first such side. REQUIRES: count <= MAX_CASE_BLOCKS.
void report_explained_case(ReportWriter& writer, std::int32_t case_number, std::int32_t count,
                           const Block* blocks);
