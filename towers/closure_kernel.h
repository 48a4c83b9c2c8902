// The closure solver's work on the weight matrix: filling the fit graph of a case into its
// corner, and the all-pairs max-plus closure of that corner.
#pragma once

#include <cstdint>

// Fills the (k + 2) x (k + 2) corner of m (row stride MAX_NODES) with the fit graph of the k
// Orientations lo[i], hi[i], height[i], the top terminal s = k and the ground terminal t = k + 1:
// entry (u, v) of two Orientations is height[u] if lo[u] < lo[v] and hi[u] < hi[v], else NO_EDGE;
// (u, s) = NO_EDGE, (s, u) = 0, (u, t) = height[u], (t, u) = NO_EDGE, (s, t) = (t, s) = NO_EDGE.
// The self-entries (s, s) and (t, t) keep their values. Touches nothing outside the corner.
// REQUIRES: 1 <= k <= MAX_NODES - 2; lo, hi and height hold k entries each and lie outside m.
void fill_fit_graph(std::int32_t* m, const std::int32_t* lo, const std::int32_t* hi,
                    const std::int32_t* height, std::int32_t k);

// Fills the fit graph and closes its corner: the same as fill_fit_graph(m, lo, hi, height, k)
// followed by the closure of the (k + 2) x (k + 2) corner (close_weights_portable), with the same
// REQUIRES. Runs the AVX2 path when the processor has AVX2 and the portable path otherwise.
void close_fit_graph(std::int32_t* m, const std::int32_t* lo, const std::int32_t* hi,
                     const std::int32_t* height, std::int32_t k);

// The same with the portable closure, for any processor.
void close_fit_graph_portable(std::int32_t* m, const std::int32_t* lo, const std::int32_t* hi,
                              const std::int32_t* height, std::int32_t k);

// The same with the AVX2 closure; the corners of cases of 1 to 4 Blocks are built in registers
// and closed there. REQUIRES: cpu_has_avx2().
void close_fit_graph_avx2(std::int32_t* m, const std::int32_t* lo, const std::int32_t* hi,
                          const std::int32_t* height, std::int32_t k);

// Closes the top-left n x n corner of m (row stride MAX_NODES) in plain C++: for mid, then row r,
// then column q, each from 0 to n - 1, m[r][q] = max(m[r][q], m[r][mid] + m[mid][q]), sums
// wrapping modulo 2^32.
//
// Both closure paths relax in another order than that loop (in tiles, see
// closure_kernel_blocked.h); the final corner is the same whenever the corner holds a graph
// without a positive cycle, with entries of at least -10^9 and greatest walk weights below 10^9,
// as the closure solver's corner does for positive dimensions and towers lower than 10^9. On any
// other input the result may differ from that loop's, but it is still computed without undefined
// behaviour. Touches nothing outside the corner. REQUIRES: 0 <= n <= MAX_NODES.
void close_weights_portable(std::int32_t* m, std::int32_t n);

// The same closure with 256-bit integer vectors. REQUIRES: cpu_has_avx2().
void close_weights_avx2(std::int32_t* m, std::int32_t n);

