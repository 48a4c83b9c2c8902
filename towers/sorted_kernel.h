// The two kernels of the sorted solver, the stacking-table fill and the ranking of a small case's
// dimensions, each in a portable version and an AVX2 version that give identical results for
// every input.
#pragma once

#include <cstdint>

// Fills table[0..k-1] for k Placements given as columns a, b, h, sorted by descending a: entry i
// is h[i] plus the largest of 0 and every entry j with j < i, a[j] > a[i] and b[j] > b[i], the
// sum wrapping modulo 2^32. Returns the largest entry (the smallest 32-bit value when k is 0).
// Reads the columns and the table only at 0..k-1. REQUIRES: 0 <= k; a[0..k-1] non-increasing.
std::int32_t fill_table_portable(const std::int32_t* a, const std::int32_t* b,
                                 const std::int32_t* h, std::int32_t k, std::int32_t* table);

// The same table and result as fill_table_portable, 24 entries at a time.
// REQUIRES: as fill_table_portable, and cpu_has_avx2().
std::int32_t fill_table_avx2(const std::int32_t* a, const std::int32_t* b, const std::int32_t* h,
                             std::int32_t k, std::int32_t* table);

// Fills rank[i] for each of the n values with the number of values that come before value i in
// descending order, ties kept in the order given: the values larger than it and the values equal
// to it that precede it. The ranks are thus 0 to n - 1, each once. Costs n * n comparisons, so it
// suits small n. Writes rank only at 0..n-1. REQUIRES: 0 <= n.
void rank_portable(const std::int32_t* values, std::int32_t n, std::int32_t* rank);

// The same ranks as rank_portable, eight values at a time.
// REQUIRES: as rank_portable, and cpu_has_avx2().
void rank_avx2(const std::int32_t* values, std::int32_t n, std::int32_t* rank);
