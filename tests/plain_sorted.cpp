#include "plain_sorted.h"

#include <algorithm>
#include <cstdlib>
#include <type_traits>

int compare_placements(const void* first, const void* second) {
    const std::int32_t a1 = static_cast<const Placement*>(first)->a;
    const std::int32_t a2 = static_cast<const Placement*>(second)->a;
    return (a2 > a1) - (a2 < a1);
}

std::vector<Placement> plain_sorted_list(const std::vector<Block>& blocks) {
    std::vector<Placement> list;
    for (const Block& q : blocks) {
        list.push_back({q.x, q.y, q.z});
        list.push_back({q.x, q.z, q.y});
        list.push_back({q.y, q.x, q.z});
        list.push_back({q.y, q.z, q.x});
        list.push_back({q.z, q.x, q.y});
        list.push_back({q.z, q.y, q.x});
    }
    std::qsort(list.data(), list.size(), sizeof(Placement), compare_placements);
    return list;
}

namespace {

// The double loop with entries of type Entry, each sum taken modulo 2^(bits of Entry): in 64 bits
// no list of 32-bit Placements comes near it.
template <class Entry>
std::vector<Entry> table_of(const std::vector<Placement>& list) {
    using Unsigned = std::make_unsigned_t<Entry>;
    std::vector<Entry> table(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        Entry best = 0;
        for (std::size_t j = 0; j < i; ++j) {
            if (list[j].a > list[i].a && list[j].b > list[i].b && table[j] > best) best = table[j];
        }
        table[i] = static_cast<Entry>(static_cast<Unsigned>(best) +
                                      static_cast<Unsigned>(Entry{list[i].h}));
    }
    return table;
}

}  // namespace

std::vector<std::int32_t> plain_table(const std::vector<Placement>& list) {
    return table_of<std::int32_t>(list);
}

std::vector<std::int64_t> plain_tall_table(const std::vector<Placement>& list) {
    return table_of<std::int64_t>(list);
}

std::int32_t plain_sorted_tower(const std::vector<Block>& blocks) {
    if (blocks.empty()) return NO_TOWER;
    const std::vector<std::int32_t> table = plain_table(plain_sorted_list(blocks));
    // Starting from an entry rather than 0 keeps the result right when all entries are negative.
    std::int32_t tallest = table[0];
    for (std::int32_t entry : table) tallest = entry > tallest ? entry : tallest;
    return tallest;
}

std::int64_t plain_sorted_height(const std::vector<Block>& blocks) {
    const bool positive = std::all_of(blocks.begin(), blocks.end(),
                                      [](const Block& b) { return b.x > 0 && b.y > 0 && b.z > 0; });
    if (blocks.empty() || !positive) return plain_sorted_tower(blocks);
    const std::vector<std::int64_t> table = plain_tall_table(plain_sorted_list(blocks));
    return *std::max_element(table.begin(), table.end());
}
