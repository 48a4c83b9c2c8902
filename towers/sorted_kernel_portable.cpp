// The stacking table in plain C++, for any processor.
//
// It computes the same entries as the loop that tests, for each j < i, a[j] > a[i], b[j] > b[i]
// and entry j > best, for two reasons that hold for every input:
// - the columns are sorted by descending a, so a[j] > a[i] holds for exactly the j before the
//   first Placement whose a equals a[i] (the start of i's group); the a test becomes the loop
//   bound;
// - best starts at 0 and only grows, so an entry that fails the b test may count as 0 instead of
//   being skipped: best = max(best, b test ? entry j : 0), with no branch on the data.
#include "sorted_kernel.h"

#include <limits>

std::int32_t fill_table_portable(const std::int32_t* a, const std::int32_t* b,
                                 const std::int32_t* h, std::int32_t k, std::int32_t* table) {
    std::int32_t tallest = std::numeric_limits<std::int32_t>::min();
    std::int32_t group = 0;
    for (std::int32_t i = 0; i < k; ++i) {
        if (a[i] != a[group]) group = i;
        const std::int32_t side = b[i];
        std::int32_t best = 0;
        for (std::int32_t j = 0; j < group; ++j) {
            // A mask rather than a condition, so the compiler vectorises instead of branching.
            const std::int32_t fits = -static_cast<std::int32_t>(b[j] > side);
            const std::int32_t entry = table[j] & fits;
            best = entry > best ? entry : best;
        }
        table[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(best) +
                                             static_cast<std::uint32_t>(h[i]));
        tallest = table[i] > tallest ? table[i] : tallest;
    }
    return tallest;
}
