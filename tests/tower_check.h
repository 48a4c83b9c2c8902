// An independent check of what tower_explain prints: it reads the output as text and verifies
// every tower it shows against the case's Blocks, without any of the solvers' code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tower_block.h"

// The heights of the report lines "Case N: maximum height = H" of a tower program's output, in
// order, after checking that the case numbers run 1, 2, 3...; other lines are skipped. A line
// that starts like a report but does not parse, or a case number out of turn, throws.
std::vector<std::int64_t> report_heights(const std::string& output);

// Checks output, tower_explain's answer to the cases (each all positive dimensions, at least one
// Block), against the heights others expect for them (heights[i] for cases[i]). Each case must
// have its report line with that height and then its levels bottom first: each names a Block of
// its case, its three numbers are that Block's dimensions in some order with the longer base side
// first, its base is strictly smaller on both sides than the one below, and the heights add up to
// the report's. Nothing may follow the last case. Returns "" when all holds, otherwise what is
// wrong and where.
std::string check_explained_towers(const std::string& output,
                                   const std::vector<std::vector<Block>>& cases,
                                   const std::vector<std::int64_t>& heights);

// The tower file text of cases, ended by the 0.
std::string tower_file(const std::vector<std::vector<Block>>& cases);
