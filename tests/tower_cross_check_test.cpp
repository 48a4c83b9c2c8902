// Both tower solvers against known answers, each other and the brute-force oracles, on random
// cases of every size both take, on every kernel target this processor runs.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "closure_solver.h"
#include "plain_sorted.h"
#include "solver_paths.h"
#include "sorted_solver.h"
#include "tower_oracle.h"

namespace {

class TowerSolvers : public OnEveryTowerPath {};
ON_EVERY_PATH(TowerSolvers, CLOSURE_PATHS, "kernel");

// The test without blocks compares the two solvers directly, so its expectation only makes sense
// while both constants are equal.
static_assert(NO_TOWER == NO_EDGE,
              "both programs report the same height for a case without blocks");

std::int64_t closure(const std::vector<Block>& blocks) {
    return solve_closure(static_cast<std::int32_t>(blocks.size()), blocks.data());
}

std::int64_t sorted(const std::vector<Block>& blocks) {
    return solve_sorted(static_cast<std::int32_t>(blocks.size()), blocks.data());
}

// Checks that both solvers give the oracle's answer for blocks.
void expect_agreement(const std::vector<Block>& blocks, std::int64_t oracle, const char* label,
                      int round) {
    // The oracle's sum is 64 bits wide and the solver's result is widened for the comparison, so a
    // height that wrapped in 32 bits shows up as a difference.
    EXPECT_EQ(closure(blocks), oracle) << label << ", round " << round;
    EXPECT_EQ(sorted(blocks), oracle) << label << ", round " << round;
}

struct Known {
    const char* label;
    std::vector<Block> blocks;
    std::int32_t height;
};

TEST_P(TowerSolvers, GiveKnownAnswers) {
    const Known rows[] = {
        {"one block stands on its own other turn", {{1, 2, 3}}, 4},
        {"one block, sides all different", {{10, 20, 30}}, 40},
        {"sides in another order", {{30, 10, 20}}, 40},
        {"two equal sides", {{5, 5, 9}}, 9},
        {"a cube's turns are equal and never stack", {{2, 2, 2}}, 2},
        {"two equal blocks do not stack", {{4, 4, 4}, {4, 4, 4}}, 4},
        {"three cubes", {{3, 3, 3}, {2, 2, 2}, {1, 1, 1}}, 6},
        {"a cube and a brick", {{5, 5, 5}, {6, 8, 10}}, 21},
        {"a 2 x 3 base never rests on a 2 x 4 one", {{2, 3, 1}, {2, 4, 1}}, 5},
        {"the same blocks listed the other way round", {{2, 4, 1}, {2, 3, 1}}, 5},
        {"the same blocks with their sides turned", {{4, 2, 1}, {3, 2, 1}}, 5},
    };
    for (const Known& row : rows) {
        EXPECT_EQ(closure(row.blocks), row.height) << row.label << " (closure)";
        EXPECT_EQ(sorted(row.blocks), row.height) << row.label << " (sorted)";
        EXPECT_EQ(plain_sorted_tower(row.blocks), row.height) << row.label << " (plain sorted)";
    }
}

TEST_P(TowerSolvers, AgreeOnACaseWithoutBlocks) {
    EXPECT_EQ(solve_sorted(-1, nullptr), solve_closure(-1, nullptr));
}

TEST_P(TowerSolvers, AgreeWithTheOraclesOnRandomCases) {
    // Dimensions up to 4 give many ties, up to 2,000,000 tall towers (still below 10^9).
    const std::int32_t MAX_DIMS[] = {4, 1000, 2000000};
    std::mt19937 rng(11);
    for (int round = 0; round < 300; ++round) {
        const std::int32_t max_dim = MAX_DIMS[round % 3];
        const std::vector<Block> blocks = random_blocks(rng, 1 + round % 4, max_dim);
        const std::int64_t oracle = brute_force_tower(blocks);
        EXPECT_EQ(searched_tower(blocks), oracle) << "round " << round;
        expect_agreement(blocks, oracle, "up to 4 blocks", round);
    }
    // The closure solver's cost grows with the cube of the count: few large cases.
    for (int round = 0; round < 30; ++round) {
        const std::vector<Block> blocks = random_blocks(rng, 5 + round * 2, MAX_DIMS[round % 3]);
        expect_agreement(blocks, searched_tower(blocks), "5 to 63 blocks", round);
    }
    for (int count : {120, 160}) {
        const std::vector<Block> blocks = random_blocks(rng, count, MAX_DIMS[count % 3]);
        expect_agreement(blocks, searched_tower(blocks), "many blocks", count);
    }
}

TEST_P(TowerSolvers, GiveASmallCaseAfterAFullOneItsFreshAnswer) {
    std::mt19937 rng(12);
    const std::vector<Block> full = random_blocks(rng, SORTED_MAX_BLOCKS, 2000000);
    expect_agreement(full, searched_tower(full), "the full case", 0);
    expect_agreement({{1, 2, 3}}, 4, "one block after it", 0);
    expect_agreement({{3, 3, 3}, {2, 2, 2}, {1, 1, 1}}, 6, "three cubes after it", 0);
}

}  // namespace
