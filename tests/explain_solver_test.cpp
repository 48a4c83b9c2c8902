// The explaining solver: its tree path against its plain table on cases of every size, and both
// against a search of every tower for the tallest and, among those, the first by the tie rule.
#include "explain_solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "tower_oracle.h"

namespace {

using Levels = std::vector<std::array<std::int32_t, 4>>;

Levels levels_of(const ExplainedTower& tower) {
    Levels levels;
    for (std::int32_t i = 0; i < tower.level_count; ++i) {
        const TowerLevel& l = tower.levels[i];
        levels.push_back({l.block, l.long_side, l.short_side, l.height});
    }
    return levels;
}

// An Orientation by its key, 3 * block + the dimension it stands on.
std::array<std::int32_t, 4> orientation(const std::vector<Block>& blocks, int key) {
    const Block& b = blocks[static_cast<std::size_t>(key / 3)];
    const std::int32_t dims[3] = {b.x, b.y, b.z};
    const std::int32_t p = dims[key % 3 == 0 ? 1 : 0];
    const std::int32_t q = dims[key % 3 == 2 ? 1 : 2];
    return {key / 3, std::max(p, q), std::min(p, q), dims[key % 3]};
}

struct Best {
    std::int64_t height = 0;
    std::vector<int> keys;  // bottom first
};

// Every tower that continues keys upwards; keeps the tallest, and of those the first by keys.
void search(const std::vector<Block>& blocks, std::vector<int>& keys, std::int64_t height,
            Best& best) {
    if (height > best.height || (height == best.height && keys < best.keys)) {
        best = {height, keys};
    }
    for (int key = 0; key < 3 * static_cast<int>(blocks.size()); ++key) {
        const std::array<std::int32_t, 4> t = orientation(blocks, key);
        if (!keys.empty()) {
            const std::array<std::int32_t, 4> below = orientation(blocks, keys.back());
            if (t[1] >= below[1] || t[2] >= below[2]) continue;
        }
        keys.push_back(key);
        search(blocks, keys, height + t[3], best);
        keys.pop_back();
    }
}

Levels first_tallest(const std::vector<Block>& blocks) {
    Best best;
    std::vector<int> keys;
    search(blocks, keys, 0, best);
    Levels levels;
    for (int key : best.keys) levels.push_back(orientation(blocks, key));
    return levels;
}

std::int32_t count_of(const std::vector<Block>& blocks) {
    return static_cast<std::int32_t>(blocks.size());
}

TEST(ExplainSolver, FindsTheFirstTallestTowerOfEverySmallCase) {
    // Sides up to 3 make most towers tie with others.
    std::mt19937 rng(21);
    for (int round = 0; round < 400; ++round) {
        const std::vector<Block> blocks = random_blocks(rng, 1 + round % 4, 1 + round % 3 + 1);
        const Levels expected = first_tallest(blocks);
        EXPECT_EQ(levels_of(solve_explain(count_of(blocks), blocks.data())), expected)
            << "round " << round;
        EXPECT_EQ(levels_of(solve_explain_table(count_of(blocks), blocks.data())), expected)
            << "round " << round;
    }
}

TEST(ExplainSolver, TreeAndTableGiveTheSameTowerAtEverySize) {
    const std::int32_t MAX_SIDES[] = {2, 5, 100, 10000000, 2147483647};
    std::mt19937 rng(22);
    for (int count = 1; count <= MAX_CASE_BLOCKS; ++count) {
        const std::vector<Block> blocks = random_blocks(rng, count, MAX_SIDES[count % 5]);
        const ExplainedTower tree = solve_explain(count, blocks.data());
        const std::int64_t height = tree.height;
        const Levels levels = levels_of(tree);
        const ExplainedTower table = solve_explain_table(count, blocks.data());
        EXPECT_EQ(table.height, height) << count << " blocks";
        EXPECT_EQ(levels_of(table), levels) << count << " blocks";
        if (count % 37 == 0) {
            EXPECT_EQ(height, searched_tower(blocks)) << count << " blocks";
        }
    }
}

TEST(ExplainSolver, GivesASmallCaseAfterAFullOneItsFreshTower) {
    std::mt19937 rng(23);
    const std::vector<Block> full = random_blocks(rng, MAX_CASE_BLOCKS, 1000);
    const std::vector<Block> small = {{1, 2, 3}, {3, 2, 1}};
    for (const std::vector<Block>& first : {small, full, small, random_blocks(rng, 20, 7)}) {
        solve_explain(count_of(first), first.data());
        EXPECT_EQ(levels_of(solve_explain(count_of(small), small.data())), first_tallest(small));
        EXPECT_EQ(levels_of(solve_explain(9, full.data())),
                  levels_of(solve_explain_table(9, full.data())));
    }
}

}  // namespace
