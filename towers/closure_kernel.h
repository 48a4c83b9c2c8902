// The all-pairs max-plus closure at the heart of tower_closure.
#pragma once

#include <cstdint>

// Closes the top-left n x n corner of m (row stride MAX_NODES): for mid, then row r, then column
// q, each from 0 to n - 1, m[r][q] = max(m[r][q], m[r][mid] + m[mid][q]), sums wrapping modulo
// 2^32. Runs the AVX2 path when the processor has AVX2 and the portable path otherwise.
//
// Both paths relax in another order than that loop (in tiles, see closure_kernel_blocked.h); the
// final corner is the same whenever the corner holds a graph without a positive cycle, with entries
// of at least -10^9 and greatest walk weights below 10^9, as the closure solver's corner does for
// positive dimensions and towers lower than 10^9. On any other input the result may differ from
// that loop's, but it is still computed without undefined behaviour. Touches nothing outside the
// corner. REQUIRES: 0 <= n <= MAX_NODES.
void close_weights(std::int32_t* m, std::int32_t n);

// The same closure in plain C++, for any processor.
void close_weights_portable(std::int32_t* m, std::int32_t n);

// Whether this processor can run close_weights_avx2.
bool closure_has_avx2();

// The same closure with 256-bit integer vectors. REQUIRES: closure_has_avx2().
void close_weights_avx2(std::int32_t* m, std::int32_t n);
