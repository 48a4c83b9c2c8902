// The closure solver called directly: the brute-force oracle on random cases, and reuse of the
// never-cleared matrix. Known answers are in tower_cross_check_test.cpp, for both solvers.
#include "closure_solver.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

#include "tower_oracle.h"

namespace {

std::int32_t solve(const std::vector<Block>& blocks) {
    return solve_closure(static_cast<std::int32_t>(blocks.size()), blocks.data());
}

TEST(ClosureSolver, ReportsNoEdgeForACaseWithoutBlocks) {
    EXPECT_EQ(solve_closure(-1, nullptr), NO_EDGE);
    EXPECT_EQ(solve_closure(std::numeric_limits<std::int32_t>::min(), nullptr), NO_EDGE);
}

TEST(ClosureSolver, AgreesWithBruteForceOnRandomSmallCases) {
    std::mt19937 rng(2);
    for (int round = 0; round < 400; ++round) {
        const int count = 1 + round % 4;
        const std::vector<Block> blocks = random_blocks(rng, count, round % 2 ? 5 : 1000);
        ASSERT_EQ(solve(blocks), brute_force_tower(blocks)) << "round " << round;
    }
}

TEST(ClosureSolver, AgreesWithSearchAtCapacity) {
    std::mt19937 rng(3);
    const std::vector<Block> blocks = random_blocks(rng, CLOSURE_MAX_BLOCKS, 1000);
    EXPECT_EQ(solve(blocks), searched_tower(blocks));
}

TEST(ClosureSolver, ASmallCaseAfterALargeOneGetsItsFreshAnswer) {
    std::mt19937 rng(4);
    const std::vector<Block> large = random_blocks(rng, CLOSURE_MAX_BLOCKS, 2000000);
    const std::vector<Block> small = {{1, 2, 3}};
    EXPECT_EQ(solve(large), searched_tower(large));
    EXPECT_EQ(solve(small), 4);
    EXPECT_EQ(solve(large), searched_tower(large));
    EXPECT_EQ(solve({{3, 3, 3}, {2, 2, 2}, {1, 1, 1}}), 6);
}

TEST(ClosureSolver, SurvivesExtremeDimensions) {
    // No answer is defined; the run must stay free of undefined behaviour (the sanitizer build
    // checks it).
    constexpr std::int32_t MAX = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t MIN = std::numeric_limits<std::int32_t>::min();
    const std::vector<Block> blocks = {
        {MAX, MAX - 1, MAX - 2}, {1, 2, MAX}, {MIN, 0, -5}, {0, 0, 0}, {MIN, MIN, MIN}, {-1, 2, -3}};
    solve(blocks);
    solve({{MAX, MAX, MAX}, {MAX - 1, MAX - 1, MAX - 1}});
}

TEST(ClosureSolver, ACaseAfterUndefinedDimensionsGetsItsFreshAnswer) {
    // Huge heights make the terminals' self-entries positive; the next cases must not see that.
    constexpr std::int32_t HUGE = 2000000000;
    std::mt19937 rng(5);
    for (std::int32_t count = 1; count <= 4; ++count) {
        const std::vector<Block> huge(static_cast<std::size_t>(count + 1), Block{1, 2, HUGE});
        solve(huge);
        const std::vector<Block> blocks = random_blocks(rng, count, 20);
        EXPECT_EQ(solve(blocks), brute_force_tower(blocks)) << count << " blocks";
    }
}

}  // namespace
