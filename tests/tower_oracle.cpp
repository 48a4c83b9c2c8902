/*
 * Finds the tallest tower in two independent ways, to check the solvers against. Both start from
 * the same list of turns, three per Block, and add heights in 64 bits. One tries every subset of
 * turns; the other searches down from each possible bottom turn and remembers what it found.
 * Without blocks both give 0, not NO_TOWER.
 */
#include "tower_oracle.h"

#include <algorithm>
#include <array>

namespace {

// small <= large holds for each entry, so one comparison per side decides whether a base fits,
// whichever way round it lies.
struct Turned {
    std::int32_t small, large, height;
};

std::vector<Turned> all_turns(const std::vector<Block>& blocks) {
    std::vector<Turned> all;
    for (const Block& b : blocks) {
        const std::array<std::array<std::int32_t, 3>, 3> turns = {
            {{b.x, b.y, b.z}, {b.x, b.z, b.y}, {b.y, b.z, b.x}}};
        for (const auto& t : turns) {
            all.push_back({std::min(t[0], t[1]), std::max(t[0], t[1]), t[2]});
        }
    }
    return all;
}

// The heaviest tower with turn i at its bottom.
std::int64_t heaviest_on(std::size_t i, const std::vector<Turned>& all,
                         std::vector<std::int64_t>& memo) {
    // -1 marks a turn not yet computed; positive heights keep every real result above it.
    if (memo[i] >= 0) return memo[i];
    std::int64_t above = 0;
    for (std::size_t j = 0; j < all.size(); ++j) {
        // Both sides must shrink strictly, so no turn can reach itself again and the recursion
        // ends.
        if (all[j].small < all[i].small && all[j].large < all[i].large) {
            above = std::max(above, heaviest_on(j, all, memo));
        }
    }
    return memo[i] = above + all[i].height;
}

}  // namespace

std::int64_t searched_tower(const std::vector<Block>& blocks) {
    const std::vector<Turned> all = all_turns(blocks);
    std::vector<std::int64_t> memo(all.size(), -1);
    std::int64_t best = 0;
    for (std::size_t i = 0; i < all.size(); ++i) best = std::max(best, heaviest_on(i, all, memo));
    return best;
}

std::int64_t brute_force_tower(const std::vector<Block>& blocks) {
    const std::vector<Turned> all = all_turns(blocks);
    // Try every subset: it is a tower if, ordered by base, each base fits strictly on the next.
    std::int64_t best = 0;
    // 5 Blocks give 15 turns and 32768 subsets; the shift needs fewer than 32 turns.
    const std::uint32_t subsets = 1u << all.size();
    std::vector<Turned> chosen;
    // Starting at 1 skips the empty set, so chosen[0] exists.
    for (std::uint32_t set = 1; set < subsets; ++set) {
        chosen.clear();
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (set & (1u << i)) chosen.push_back(all[i]);
        }
        std::sort(chosen.begin(), chosen.end(), [](const Turned& a, const Turned& b) {
            return a.small != b.small ? a.small < b.small : a.large < b.large;
        });
        bool stacks = true;
        std::int64_t total = chosen[0].height;
        for (std::size_t i = 1; i < chosen.size() && stacks; ++i) {
            // Comparing neighbours is enough, since strictly smaller carries over from one base to
            // the next.
            stacks = chosen[i - 1].small < chosen[i].small && chosen[i - 1].large < chosen[i].large;
            total += chosen[i].height;
        }
        if (stacks) best = std::max(best, total);
    }
    return best;
}

std::vector<Block> random_blocks(std::mt19937& rng, int count, std::int32_t max_dim) {
    std::uniform_int_distribution<std::int32_t> dim(1, max_dim);
    std::vector<Block> blocks(static_cast<std::size_t>(count));
    for (Block& b : blocks) b = {dim(rng), dim(rng), dim(rng)};
    return blocks;
}
