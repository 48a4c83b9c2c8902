// The closure with sums in 64 bits, for the cases whose tower may reach -NO_EDGE or more.
//
// Every entry lies in [NO_PATH, 2^41): it starts there, only grows, and never exceeds the weight
// of a path (closure_tall.h). So it is kept in 48 bits: its low 32 bits in the weight matrix
// itself and its high 16 in a plane of its own, which is all the storage the case needs beyond
// the matrix.
//
// A row r is relaxed through mid only when m[r][mid] is at least 0, that is when a path leads
// from r to mid (paths weigh at least 0, entries without one less than -2^44), or r = mid with a
// self-entry of 0: no path through mid starts at r otherwise, and a relaxation through a negative
// self-entry lowers every sum. Every path the plain order finds is found so, and an entry with a
// path ends at its heaviest one.
#include "closure_tall.h"

#include <cstdint>

namespace {

// The high 16 bits of each entry of a corner being closed; row stride MAX_NODES, as the matrix.
std::int16_t high[MAX_NODES * MAX_NODES];

std::int64_t entry(const std::int32_t* m, std::int32_t at) {
    return std::int64_t{high[at]} * (std::int64_t{1} << 32) + static_cast<std::uint32_t>(m[at]);
}

// REQUIRES: value in [-2^47, 2^47), so that its bits from the 32nd up fit 16.
void set_entry(std::int32_t* m, std::int32_t at, std::int64_t value) {
    high[at] = static_cast<std::int16_t>(value >> 32);
    m[at] = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

}  // namespace

std::int64_t close_tall(std::int32_t* m, const std::int32_t* lo, const std::int32_t* hi,
                        const std::int32_t* height, std::int32_t k) {
    const std::int32_t s = k;
    const std::int32_t t = k + 1;
    const std::int32_t n = k + 2;
    for (std::int32_t u = 0; u < k; ++u) {
        for (std::int32_t v = 0; v < k; ++v) {
            const bool fits = lo[u] < lo[v] && hi[u] < hi[v];
            set_entry(m, u * MAX_NODES + v, fits ? height[u] : NO_PATH);
        }
        set_entry(m, u * MAX_NODES + s, NO_PATH);
        set_entry(m, s * MAX_NODES + u, 0);
        set_entry(m, u * MAX_NODES + t, height[u]);
        set_entry(m, t * MAX_NODES + u, NO_PATH);
    }
    set_entry(m, s * MAX_NODES + t, NO_PATH);
    set_entry(m, t * MAX_NODES + s, NO_PATH);
    set_entry(m, s * MAX_NODES + s, m[s * MAX_NODES + s]);
    set_entry(m, t * MAX_NODES + t, m[t * MAX_NODES + t]);

    for (std::int32_t mid = 0; mid < n; ++mid) {
        const std::int32_t via = mid * MAX_NODES;
        for (std::int32_t r = 0; r < n; ++r) {
            const std::int32_t row = r * MAX_NODES;
            const std::int64_t to_mid = entry(m, row + mid);
            if (to_mid < 0) continue;
            for (std::int32_t q = 0; q < n; ++q) {
                const std::int64_t cand = to_mid + entry(m, via + q);
                if (cand > entry(m, row + q)) set_entry(m, row + q, cand);
            }
        }
    }

    const std::int64_t tallest = entry(m, s * MAX_NODES + t);
    for (std::int32_t r = 0; r < n; ++r) {
        for (std::int32_t q = 0; q < n; ++q) {
            const std::int64_t value = entry(m, r * MAX_NODES + q);
            m[r * MAX_NODES + q] = value < NO_EDGE     ? NO_EDGE
                                   : value > INT32_MAX ? INT32_MAX
                                                       : static_cast<std::int32_t>(value);
        }
    }
    return tallest;
}
