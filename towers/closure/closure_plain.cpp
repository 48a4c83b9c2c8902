// The plain closure loop, exactly as the closure is defined (closure_kernels.h), for the cases
// that the fast orders are not proven for. m[r][mid] changes within row r only at q = mid, and
// only row mid itself (r = mid) is the row it is relaxed from; so each row is relaxed in three
// runs, before mid, at mid and after it, each with one value of m[r][mid]. Every entry then takes
// the very sums and maxima of the plain loop, in its order, and the runs are plain element-wise
// loops that the compiler vectorises.
#include <cstdint>

#include "closure_kernels.h"

namespace {

std::int32_t wrapping_sum(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// row[q] = max(row[q], to_mid + via[q]) for q in [from, to).
void relax_run(std::int32_t* row, const std::int32_t* via, std::int32_t to_mid, std::int32_t from,
               std::int32_t to) {
    for (std::int32_t q = from; q < to; ++q) {
        const std::int32_t cand = wrapping_sum(to_mid, via[q]);
        row[q] = row[q] > cand ? row[q] : cand;
    }
}

}  // namespace

void close_plain(std::int32_t* m, std::int32_t n) {
    for (std::int32_t mid = 0; mid < n; ++mid) {
        const std::int32_t* via = m + mid * MAX_NODES;
        for (std::int32_t r = 0; r < n; ++r) {
            std::int32_t* row = m + r * MAX_NODES;
            // For r = mid, via is row itself: each q reads and writes only its own entry and
            // row[mid], so the runs stay element-wise.
            relax_run(row, via, row[mid], 0, mid);
            const std::int32_t at_mid = wrapping_sum(row[mid], via[mid]);
            if (row[mid] <= at_mid) row[mid] = at_mid;
            relax_run(row, via, row[mid], mid + 1, n);
        }
    }
}
