// The closure solver called directly, on every path this processor runs: the brute-force oracle on
// random cases, reuse of the never-cleared matrix, the choice between the fast orders and the plain
// loop, and the plain loop's answer where a dimension is not positive. Known answers are in
// tower_cross_check_test.cpp, for both solvers, and towers beyond 32 bits in tall_tower_test.cpp.
#include "closure_solver.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

#include "plain_closure.h"
#include "solver_paths.h"
#include "tower_oracle.h"

namespace {

class ClosureSolver : public OnEveryClosurePath {};
ON_EVERY_PATH(ClosureSolver, CLOSURE_PATHS, "closure");

std::int64_t solve(const std::vector<Block>& blocks) {
    return solve_closure(static_cast<std::int32_t>(blocks.size()), blocks.data());
}

TEST_P(ClosureSolver, ReportsNoEdgeForACaseWithoutBlocks) {
    EXPECT_EQ(solve_closure(-1, nullptr), NO_EDGE);
    EXPECT_EQ(solve_closure(std::numeric_limits<std::int32_t>::min(), nullptr), NO_EDGE);
}

TEST_P(ClosureSolver, AgreesWithBruteForceOnRandomSmallCases) {
    std::mt19937 rng(2);
    for (int round = 0; round < 400; ++round) {
        const int count = 1 + round % 4;
        const std::vector<Block> blocks = random_blocks(rng, count, round % 2 ? 5 : 1000);
        ASSERT_EQ(solve(blocks), brute_force_tower(blocks)) << "round " << round;
    }
}

TEST_P(ClosureSolver, AgreesWithBruteForceWhereTheBoundPassesTheLimitButNotTheTower) {
    // Cases of 2 to 4 Blocks, each with one side from 3 * 10^8 to 10^9 and two short ones, whose
    // bound (tower_bound) is 10^9 or more and whose tower is lower: found by the tallest tower
    // before their corner is closed, alone and in a group.
    std::mt19937 rng(15);
    std::uniform_int_distribution<std::int32_t> longer(300000000, 990000000);
    std::vector<std::int32_t> counts;
    std::vector<Block> all;
    std::vector<std::int64_t> expected;
    while (expected.size() < 200) {
        std::vector<Block> blocks = random_blocks(rng, 2 + static_cast<int>(rng() % 3), 1000);
        for (Block& b : blocks) {
            (rng() % 3 == 0 ? b.x : rng() % 2 == 0 ? b.y : b.z) = longer(rng);
        }
        const std::int64_t tower = brute_force_tower(blocks);
        const auto count = static_cast<std::int32_t>(blocks.size());
        if (tower_bound(count, blocks.data()) < 1000000000 || tower >= 1000000000) continue;
        ASSERT_EQ(expand_orientations(count, blocks.data()), ClosureOrder::any);
        ASSERT_EQ(solve(blocks), tower) << "case " << expected.size();
        counts.push_back(count);
        all.insert(all.end(), blocks.begin(), blocks.end());
        expected.push_back(tower);
    }
    std::vector<std::int64_t> heights(expected.size());
    solve_closure_group(static_cast<std::int32_t>(counts.size()), counts.data(), all.data(),
                        heights.data());
    EXPECT_EQ(heights, expected);
}

TEST_P(ClosureSolver, AgreesWithSearchAtCapacity) {
    std::mt19937 rng(3);
    const std::vector<Block> blocks = random_blocks(rng, CLOSURE_MAX_BLOCKS, 1000);
    EXPECT_EQ(solve(blocks), searched_tower(blocks));
}

TEST_P(ClosureSolver, ASmallCaseAfterALargeOneGetsItsFreshAnswer) {
    std::mt19937 rng(4);
    const std::vector<Block> large = random_blocks(rng, CLOSURE_MAX_BLOCKS, 2000000);
    const std::vector<Block> small = {{1, 2, 3}};
    EXPECT_EQ(solve(large), searched_tower(large));
    EXPECT_EQ(solve(small), 4);
    EXPECT_EQ(solve(large), searched_tower(large));
    EXPECT_EQ(solve({{3, 3, 3}, {2, 2, 2}, {1, 1, 1}}), 6);
}

TEST_P(ClosureSolver, SurvivesExtremeDimensions) {
    // No answer is defined; the run must stay free of undefined behaviour (the sanitizer build
    // checks it).
    constexpr std::int32_t MAX = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t MIN = std::numeric_limits<std::int32_t>::min();
    const std::vector<Block> blocks = {
        {MAX, MAX - 1, MAX - 2}, {1, 2, MAX}, {MIN, 0, -5}, {0, 0, 0},
        {MIN, MIN, MIN},         {-1, 2, -3}};
    solve(blocks);
    solve({{MAX, MAX, MAX}, {MAX - 1, MAX - 1, MAX - 1}});
}

TEST_P(ClosureSolver, AnyLeftoverSelfEntriesGiveTheFreshAnswer) {
    // Whatever a case outside the defined range leaves in the entries that become the terminals'
    // self-entries of the next case, the next case's answer is its own.
    constexpr std::int32_t MAX = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t MIN = std::numeric_limits<std::int32_t>::min();
    std::mt19937 rng(6);
    for (const std::int32_t leftover : {MIN, NO_EDGE - 1, 1, MAX}) {
        for (const std::int32_t count : {1, 3, 4, 5, 30}) {
            const std::int32_t s = 3 * count;
            closure_weights()[s * MAX_NODES + s] = leftover;
            closure_weights()[(s + 1) * MAX_NODES + s + 1] = leftover;
            const std::vector<Block> blocks = random_blocks(rng, count, 20);
            EXPECT_EQ(solve(blocks), searched_tower(blocks)) << leftover << ", " << count;
        }
    }
}

TEST_P(ClosureSolver, ACaseAfterUndefinedDimensionsGetsItsFreshAnswer) {
    // Huge heights beside a side of 0 make the terminals' self-entries positive; the next cases
    // must not see that.
    constexpr std::int32_t HUGE = 2000000000;
    std::mt19937 rng(5);
    for (std::int32_t count = 1; count <= 4; ++count) {
        std::vector<Block> huge(static_cast<std::size_t>(count + 1), Block{1, 2, HUGE});
        huge[0].x = 0;
        solve(huge);
        const std::vector<Block> blocks = random_blocks(rng, count, 20);
        EXPECT_EQ(solve(blocks), brute_force_tower(blocks)) << count << " blocks";
    }
}

}  // namespace

namespace {

struct OrderCase {
    const char* label;
    std::vector<Block> blocks;
    ClosureOrder order;
};

}  // namespace

TEST_P(ClosureSolver, TakesAFastOrderExactlyWhereItIsProvenExact) {
    std::mt19937 rng(13);
    const std::vector<Block> large_sides = random_blocks(rng, 200, 10000000);
    ASSERT_LT(searched_tower(large_sides), 1000000000);
    const OrderCase rows[] = {
        {"small sides", {{1, 2, 3}, {4, 5, 6}}, ClosureOrder::any},
        {"200 blocks with sides up to 10^7, a tower below 10^9", large_sides, ClosureOrder::any},
        {"a side of 0", {{1, 2, 3}, {0, 5, 6}}, ClosureOrder::plain},
        {"a negative side", {{-1, 2, 3}}, ClosureOrder::plain},
        {"a side of 0 under a tall tower",
         {{1, 2, 2147483647}, {3, 4, 2147483647}, {5, 0, 6}},
         ClosureOrder::plain},
        {"the tallest tower 10^9 - 1", {{1, 1, 999999999}}, ClosureOrder::any},
        {"the tallest tower 10^9", {{1, 2, 999999999}}, ClosureOrder::tall},
        {"a block bound of 1.2 * 10^9 but a tower of 6 * 10^8 + 1",
         {{1, 2, 600000000}, {1, 3, 600000000}},
         ClosureOrder::any},
        {"two blocks stacked to 1.2 * 10^9",
         {{1, 2, 600000000}, {3, 4, 600000000}},
         ClosureOrder::tall},
    };
    for (const OrderCase& row : rows) {
        EXPECT_EQ(
            expand_orientations(static_cast<std::int32_t>(row.blocks.size()), row.blocks.data()),
            row.order)
            << row.label;
    }
}

TEST_P(ClosureSolver, GivesThePlainLoopsAnswerWhereADimensionIsNotPositive) {
    // There only the plain loop's order gives the plain loop's answer; the solver must take it
    // there, on every processor.
    constexpr std::int32_t MAX = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t MIN = std::numeric_limits<std::int32_t>::min();
    const std::vector<Block> known = {{1000000000, -5, -5},
                                      {-2147483648, 1000000000, 3},
                                      {1000000000, 3, -1},
                                      {-5, 7, -1},
                                      {-2147483648, 7, -1}};
    const std::int32_t expected_known = plain_tower_after_solver(known);
    EXPECT_EQ(solve(known), expected_known) << "a case of mixed extremes";
    std::mt19937 rng(14);
    const std::int32_t extremes[] = {MIN, MIN + 1, -1000000001, NO_EDGE,    -1,      0,
                                     1,   2,       999999999,   1000000000, MAX - 1, MAX};
    std::uniform_int_distribution<std::int32_t> any(MIN, MAX);
    std::uniform_int_distribution<int> pick(0, static_cast<int>(std::size(extremes)) - 1);
    for (int round = 0; round < 200; ++round) {
        const int count = 1 + round % 7 + (round % 50 == 0 ? 30 : 0);
        std::vector<Block> blocks(static_cast<std::size_t>(count));
        for (Block& b : blocks) {
            const auto dim = [&] { return rng() % 3 == 0 ? any(rng) : extremes[pick(rng)]; };
            b = {dim(), dim(), dim()};
        }
        Block& any_block = blocks[rng() % blocks.size()];
        if (any_block.y > 0) any_block.y = -static_cast<std::int32_t>(rng() % 2);
        const std::int32_t expected = plain_tower_after_solver(blocks);
        ASSERT_EQ(solve(blocks), expected) << "round " << round;
    }
}
