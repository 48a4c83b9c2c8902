// The ranks of a few values in plain C++, for any processor: for each value, the values before it
// in the list that are at least as large, plus the values after it that are larger. That is the
// count of values larger than it plus the count of equal values before it, split where the tie
// rule changes, so each loop is a plain count the compiler vectorises.
#include "sorted_kernel.h"

void rank_portable(const std::int32_t* values, std::int32_t n, std::int32_t* rank) {
    for (std::int32_t i = 0; i < n; ++i) {
        const std::int32_t value = values[i];
        std::int32_t before = 0;
        for (std::int32_t j = 0; j < i; ++j) before += values[j] >= value;
        for (std::int32_t j = i + 1; j < n; ++j) before += values[j] > value;
        rank[i] = before;
    }
}
