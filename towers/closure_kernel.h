// The all-pairs max-plus closure at the heart of tower_closure.
#pragma once

#include <cstdint>

// Closes the top-left n x n corner of m (row stride MAX_NODES): for mid, then row r, then column
// q, each from 0 to n - 1, m[r][q] = max(m[r][q], m[r][mid] + m[mid][q]), sums wrapping modulo
// 2^32. Touches nothing outside the corner. REQUIRES: 0 <= n <= MAX_NODES.
void close_weights(std::int32_t* m, std::int32_t n);
