// Towers of 10^9 and more, beyond what sums of 32 bits hold: both tower solvers and the explaining
// solver against the brute-force oracles on random cases with sides up to 2^31 - 1, and the
// weight matrix the closure solver leaves behind such a case, on every kernel target this
// processor runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "closure_kernels.h"
#include "closure_solver.h"
#include "explain_solver.h"
#include "plain_closure.h"
#include "plain_sorted.h"
#include "solver_paths.h"
#include "sorted_kernels.h"
#include "sorted_solver.h"
#include "tower_oracle.h"

namespace {

class TallTowers : public OnEveryTowerPath {};
ON_EVERY_PATH(TallTowers, CLOSURE_PATHS, "kernel");

constexpr std::int32_t MAX = INT32_MAX;

std::int32_t count_of(const std::vector<Block>& blocks) {
    return static_cast<std::int32_t>(blocks.size());
}

// Checks every solver that takes the case against height.
void expect_height(const std::vector<Block>& blocks, std::int64_t height,
                   const std::string& label) {
    const std::int32_t count = count_of(blocks);
    if (count <= CLOSURE_MAX_BLOCKS) {
        EXPECT_EQ(solve_closure(count, blocks.data()), height) << label << " (closure)";
    }
    if (count <= SORTED_MAX_BLOCKS) {
        EXPECT_EQ(solve_sorted(count, blocks.data()), height) << label << " (sorted)";
    }
    EXPECT_EQ(solve_explain(count, blocks.data()).height, height) << label << " (explain)";
    EXPECT_EQ(solve_explain_table(count, blocks.data()).height, height)
        << label << " (explain's table)";
}

TEST_P(TallTowers, GetTheirTrueHeights) {
    const struct {
        const char* label;
        std::vector<Block> blocks;
        std::int64_t height;
    } rows[] = {
        {"the largest cube", {{MAX, MAX, MAX}}, MAX},
        {"two cubes near the largest", {{MAX, MAX, MAX}, {MAX - 1, MAX - 1, MAX - 1}}, 4294967293},
        {"a tower of 10^9 - 1", {{1, 1, 999999999}}, 999999999},
        {"a tower of 10^9", {{1, 2, 999999999}}, 1000000000},
        {"a tower of 2^31 - 1", {{1, 2, MAX - 1}}, MAX},
        {"a tower of 2^31", {{1, 2, MAX}}, std::int64_t{1} << 31},
        {"a block whose two tall turns do not stack", {{1, MAX, MAX}}, MAX},
        {"two tall turns on a short one", {{1, 2, MAX}, {3, 4, MAX}}, 2 * std::int64_t{MAX} + 3},
        {"a wide block under two turns of a tall one",
         {{5, 6, 1500000000}, {2000000000, 2000000001, 7}},
         std::int64_t{1500000000} + 5 + 2000000001 + 7},
    };
    for (const auto& row : rows) {
        ASSERT_EQ(brute_force_tower(row.blocks), row.height) << row.label;
        expect_height(row.blocks, row.height, row.label);
    }
}

// count Blocks whose sides come from one of a few spreads: any positive 32-bit value; the upper
// half of the range, where sides nest as often; or small and huge sides mixed, so that tall
// blocks stand on wide ones.
std::vector<Block> tall_blocks(std::mt19937& rng, int count, int spread) {
    std::uniform_int_distribution<std::int32_t> any(1, MAX);
    std::uniform_int_distribution<std::int32_t> upper(1 << 30, MAX);
    std::uniform_int_distribution<std::int32_t> small(1, 100);
    const auto side = [&] {
        if (spread == 0) return any(rng);
        if (spread == 1) return upper(rng);
        return rng() % 2 ? small(rng) : upper(rng);
    };
    std::vector<Block> blocks(static_cast<std::size_t>(count));
    for (Block& b : blocks) b = {side(), side(), side()};
    return blocks;
}

TEST_P(TallTowers, AgreeWithTheBruteForceOnRandomCases) {
    std::mt19937 rng(41);
    int beyond_32_bits = 0;
    for (int round = 0; round < 600; ++round) {
        const std::vector<Block> blocks = tall_blocks(rng, 1 + round % 5, round % 3);
        const std::int64_t oracle = brute_force_tower(blocks);
        beyond_32_bits += oracle > MAX;
        expect_height(blocks, oracle, "round " + std::to_string(round));
    }
    EXPECT_GT(beyond_32_bits, 300);
}

TEST_P(TallTowers, AgreeWithTheSearchOnLargerCases) {
    // The closure's sums in 64 bits cost a closure of their own: a few cases of each size.
    std::mt19937 rng(42);
    for (const int count : {6, 9, 17, 40, 100, SORTED_MAX_BLOCKS, MAX_CASE_BLOCKS}) {
        for (int spread = 0; spread < 3; ++spread) {
            const std::vector<Block> blocks = tall_blocks(rng, count, spread);
            const std::string label =
                std::to_string(count) + " blocks, spread " + std::to_string(spread);
            if (count == MAX_CASE_BLOCKS && spread != 1) continue;
            expect_height(blocks, searched_tower(blocks), label);
        }
    }
}

TEST_P(TallTowers, LeaveTheHeaviestPathsInTheClosuresMatrix) {
    // Every entry of the corner the heaviest path's weight, held to 32 bits, NO_EDGE where no
    // path leads; the terminals' self-entries as they were.
    std::mt19937 rng(43);
    std::int32_t* weights = closure_weights();
    for (const int count : {1, 3, 8, 30}) {
        const std::vector<Block> blocks = tall_blocks(rng, count, 1);
        const std::int32_t n = 3 * count + 2;
        const std::int32_t self_top = -5;
        const std::int32_t self_ground = NO_EDGE;
        weights[(n - 2) * (MAX_NODES + 1)] = self_top;
        weights[(n - 1) * (MAX_NODES + 1)] = self_ground;
        ASSERT_GT(solve_closure(count, blocks.data()), MAX) << count << " blocks";
        const std::vector<std::optional<std::int64_t>> paths = plain_heaviest_paths(blocks);
        for (std::int32_t r = 0; r < n; ++r) {
            for (std::int32_t q = 0; q < n; ++q) {
                const std::optional<std::int64_t> path = paths[r * n + q];
                std::int64_t expected = path ? std::min<std::int64_t>(*path, MAX) : NO_EDGE;
                if (r == q && r == n - 2) expected = self_top;
                if (r == q && r == n - 1) expected = self_ground;
                ASSERT_EQ(weights[r * MAX_NODES + q], expected)
                    << count << " blocks, entry (" << r << ", " << q << ")";
            }
        }
    }
}

TEST_P(TallTowers, AreSolvedSideBySideInLanesAsOneByOne) {
    // The lane kernels of this path on groups of every lane count of the last vector: each case's
    // height, and for the closure its diagonal and one kept corner, the heaviest paths held to 32
    // bits as close_tall leaves them.
    const ClosurePath& closure = path_named(CLOSURE_PATHS, GetParam());
    const SortedPath& sorted = path_named(SORTED_PATHS, GetParam());
    std::mt19937 rng(44);
    for (std::int32_t count = 1; count <= TOWER_GROUP_MAX_BLOCKS; ++count) {
        for (const int cases : {1, 3, 6, 9}) {
            std::vector<std::vector<Block>> all;
            std::vector<const Block*> firsts;
            for (int c = 0; c < cases; ++c) all.push_back(tall_blocks(rng, count, c % 3));
            for (const std::vector<Block>& blocks : all) firsts.push_back(blocks.data());
            const std::int32_t n = 3 * count + 2;
            const int keep = cases - 1;
            std::vector<std::int64_t> heights(cases);
            std::vector<std::int32_t> diagonals(cases * n);
            std::vector<std::int32_t> corner(n * n);
            closure.close_tall_lanes(count, cases, firsts.data(), heights.data(), diagonals.data(),
                                     keep, corner.data());
            std::vector<std::int64_t> sorted_heights(cases);
            sorted.solve_tall_lanes(count, cases, firsts.data(), sorted_heights.data());
            for (int c = 0; c < cases; ++c) {
                const std::string label = std::to_string(count) + " blocks, case " +
                                          std::to_string(c) + " of " + std::to_string(cases);
                const std::vector<std::optional<std::int64_t>> paths = plain_heaviest_paths(all[c]);
                ASSERT_EQ(heights[c], *paths[(n - 2) * n + n - 1]) << label;
                ASSERT_EQ(sorted_heights[c], plain_sorted_height(all[c])) << label << " (sorted)";
                for (std::int32_t p = 0; p < n; ++p) {
                    ASSERT_EQ(diagonals[c * n + p], NO_EDGE) << label << ", node " << p;
                }
                if (c != keep) continue;
                for (std::int32_t r = 0; r < n; ++r) {
                    for (std::int32_t q = 0; q < n; ++q) {
                        const std::optional<std::int64_t> path = paths[r * n + q];
                        ASSERT_EQ(corner[r * n + q],
                                  path ? std::min<std::int64_t>(*path, MAX) : NO_EDGE)
                            << label << ", entry (" << r << ", " << q << ")";
                    }
                }
            }
        }
    }
}

}  // namespace
