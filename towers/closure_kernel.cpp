#include "closure_kernel.h"

#include "closure_solver.h"

void close_weights(std::int32_t* m, std::int32_t n) {
    for (std::int32_t mid = 0; mid < n; ++mid) {
        const std::int32_t* via = m + mid * MAX_NODES;
        for (std::int32_t r = 0; r < n; ++r) {
            std::int32_t* row = m + r * MAX_NODES;
            for (std::int32_t q = 0; q < n; ++q) {
                const std::int32_t cand = static_cast<std::int32_t>(
                    static_cast<std::uint32_t>(row[mid]) + static_cast<std::uint32_t>(via[q]));
                if (row[q] <= cand) row[q] = cand;
            }
        }
    }
}
