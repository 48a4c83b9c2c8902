// The explaining solver's sizes.
#pragma once

#include <cstdint>

// Up to this many Blocks solve_explain takes solve_explain_table, which compares every pair of
// Orientations: for a few Orientations that costs less than ranking the sides and walking the tree.
inline constexpr std::int32_t EXPLAIN_SMALL_MAX_BLOCKS = 8;
