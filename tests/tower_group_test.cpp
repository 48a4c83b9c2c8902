// Both tower solvers on groups of cases: every path's lane kernel against the plain reading of
// each case, and each solver's group (on every path) against the same cases one at a time, in
// heights and in the static storage left behind, on random groups with mixed counts, cut by cases
// the lanes do not take (larger ones, negative counts, dimensions outside the lanes' bounds, towers
// beyond 32 bits).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "closure_kernels.h"
#include "closure_solver.h"
#include "plain_closure.h"
#include "plain_sorted.h"
#include "runnable_paths.h"
#include "solver_paths.h"
#include "sorted_kernels.h"
#include "sorted_solver.h"
#include "tower_oracle.h"

namespace {

class ClosureGroup : public OnEveryClosurePath {};
ON_EVERY_PATH(ClosureGroup, CLOSURE_PATHS, "closure");

class SortedGroup : public OnEverySortedPath {};
ON_EVERY_PATH(SortedGroup, SORTED_PATHS, "sorted");

// cases cases of count Blocks each, dimensions in 1..max_dim.
std::vector<std::vector<Block>> cases_of(std::mt19937& rng, int cases, int count, int max_dim) {
    std::vector<std::vector<Block>> all;
    for (int c = 0; c < cases; ++c) all.push_back(random_blocks(rng, count, max_dim));
    return all;
}

std::vector<const Block*> firsts(const std::vector<std::vector<Block>>& cases) {
    std::vector<const Block*> first;
    for (const std::vector<Block>& blocks : cases) first.push_back(blocks.data());
    return first;
}

TEST(ClosureLanes, EveryPathClosesEachLaneAsThePlainLoop) {
    std::mt19937 rng(31);
    for (const ClosurePath& path : runnable_paths(CLOSURE_PATHS, "closure")) {
        for (std::int32_t count = 1; count <= CLOSURE_LANES_MAX_BLOCKS; ++count) {
            // Up to three vectors' worth and a part: every lane count of the last vector. Sides up
            // to 4 (ties), up to 1000 (few), or so long that the towers come near the lanes' bound,
            // where the sums of two entries come nearest to wrapping.
            const std::int32_t tall = (-NO_EDGE - 1) / (2 * count);
            const std::pair<int, std::int32_t> groups[] = {
                {1, 1000}, {5, 1000}, {8, 4}, {17, 1000}, {37, 1000}, {9, tall}, {33, tall}};
            for (const auto& [cases, max_dim] : groups) {
                const auto all = cases_of(rng, cases, count, max_dim);
                const std::int32_t n = 3 * count + 2;
                std::vector<std::int32_t> heights(cases);
                std::vector<std::int32_t> diagonals(cases * n);
                std::vector<std::int32_t> corner(n * n);
                const int keep = cases / 2;
                path.close_lanes(count, cases, firsts(all).data(), heights.data(), diagonals.data(),
                                 keep, corner.data());
                for (int c = 0; c < cases; ++c) {
                    const std::string label = std::string(path.name) + ", " +
                                              std::to_string(count) + " blocks, case " +
                                              std::to_string(c) + " of " + std::to_string(cases);
                    ASSERT_EQ(heights[c], plain_tower(all[c], NO_EDGE, NO_EDGE)) << label;
                    const std::int32_t* m = plain_weights();
                    for (std::int32_t p = 0; p < n; ++p) {
                        ASSERT_EQ(diagonals[c * n + p], m[p * (MAX_NODES + 1)]) << label;
                    }
                    if (c != keep) continue;
                    for (std::int32_t r = 0; r < n; ++r) {
                        for (std::int32_t q = 0; q < n; ++q) {
                            ASSERT_EQ(corner[r * n + q], m[r * MAX_NODES + q]) << label;
                        }
                    }
                }
            }
        }
    }
}

TEST(SortedLanes, EveryPathGivesThePlainTableForAnyDimensions) {
    std::mt19937 rng(32);
    std::uniform_int_distribution<std::int32_t> any(INT32_MIN, INT32_MAX);
    for (const SortedPath& path : runnable_paths(SORTED_PATHS, "sorted")) {
        for (std::int32_t count = 1; count <= SORTED_LANES_MAX_BLOCKS; ++count) {
            for (const int cases : {1, 7, 16, 33}) {
                auto all = cases_of(rng, cases, count, cases % 2 == 0 ? 3 : 100000);
                // Some cases with dimensions from the whole range: sums wrap, ties abound. Else
                // a side just at the bound of exact tables, or just past it.
                if (cases == 7 || cases == 33) {
                    for (int c = 0; c < cases; c += 3) {
                        for (Block& b : all[c]) b = {any(rng), any(rng) % 4, any(rng)};
                    }
                }
                if (cases == 16) all[cases - 1][0].z = SORTED_LANES_EXACT_SIDE;
                if (cases == 1) all[0][0].y = SORTED_LANES_EXACT_SIDE + 1;
                std::vector<std::int32_t> heights(cases);
                const bool exact =
                    path.solve_lanes(count, cases, firsts(all).data(), heights.data());
                std::int32_t widest = INT32_MIN;
                for (int c = 0; c < cases; ++c) {
                    ASSERT_EQ(heights[c], plain_sorted_tower(all[c]))
                        << path.name << ", " << count << " blocks, case " << c;
                    for (const Block& b : all[c]) widest = std::max({widest, b.x, b.y, b.z});
                }
                EXPECT_EQ(exact, widest <= SORTED_LANES_EXACT_SIDE)
                    << path.name << ", " << count << " blocks, " << cases << " cases";
            }
        }
    }
}

// A random group: mostly small cases of mixed counts, cut now and then by a case the lanes do not
// take. Returns the counts, and the Blocks of all cases in order.
struct Group {
    std::vector<std::int32_t> counts;
    std::vector<Block> blocks;
};

// How random_group draws its cases.
enum class Draw {
    cut,          // dimensions outside the lanes' bounds now and then
    small_sides,  // none such: every case of 1 to 8 Blocks may go to the lanes
    one_count,    // as small_sides, and every case of one Block count (one_count)
    tall,         // towers of 10^9 and more often, and cases whose bound alone cannot tell
};

Group random_group(std::mt19937& rng, int cases, std::int32_t max_count, Draw draw = Draw::cut,
                   std::int32_t one_count = 1) {
    Group group;
    for (int c = 0; c < cases; ++c) {
        const unsigned kind = rng() % 16;
        std::int32_t count = 1 + static_cast<std::int32_t>(rng() % 8);
        if (kind == 0) count = -static_cast<std::int32_t>(rng() % 3);  // no Blocks
        if (kind == 1) count = 9 + static_cast<std::int32_t>(rng() % (max_count - 8));
        if (draw == Draw::one_count) count = one_count;
        group.counts.push_back(count);
        if (count <= 0) continue;
        std::vector<Block> blocks = random_blocks(rng, count, rng() % 2 ? 5 : 100000);
        if (draw == Draw::tall && (kind >= 4 || kind == 1)) {
            // Any side up to the largest, or sides of 2 * 10^8 to 6 * 10^8: towers on both sides
            // of 10^9 whose bound reaches it while no side does.
            std::uniform_int_distribution<std::int32_t> any(1, INT32_MAX);
            std::uniform_int_distribution<std::int32_t> near(200000000, 600000000);
            auto& side = kind % 2 == 0 ? any : near;
            for (Block& b : blocks) b = {side(rng), side(rng), side(rng)};
        }
        if (draw == Draw::cut || draw == Draw::tall) {
            if (kind == 2) blocks[0].y = -static_cast<std::int32_t>(rng() % 1000);  // not positive
            if (kind == 3) blocks[0] = {400000000, 1, 400000000};  // a bound past the lanes'
            if (kind == 4) blocks[0] = {2147483647, 2147483646, 2147483645};  // a tall tower
        }
        group.blocks.insert(group.blocks.end(), blocks.begin(), blocks.end());
    }
    return group;
}

// Solves group one case at a time and as a group from the same weight matrix, with leftover
// terminal self-entries of every kind, as undefined cases before may leave: the same heights and
// the same matrix left behind.
void expect_group_as_one_at_a_time(std::mt19937& rng, const Group& group,
                                   const std::string& label) {
    std::int32_t* weights = closure_weights();
    for (std::int32_t p = 0; p < 3 * 40 + 2; ++p) {
        const std::int32_t kinds[] = {0, NO_EDGE, -5, 7, INT32_MIN, INT32_MAX};
        weights[p * (MAX_NODES + 1)] = kinds[rng() % 6];
    }
    const std::vector<std::int32_t> before(weights, weights + MAX_NODES * MAX_NODES);
    std::vector<std::int64_t> one_at_a_time;
    const Block* blocks = group.blocks.data();
    for (const std::int32_t count : group.counts) {
        one_at_a_time.push_back(solve_closure(count, blocks));
        if (count > 0) blocks += count;
    }
    const std::vector<std::int32_t> after(weights, weights + MAX_NODES * MAX_NODES);
    std::copy(before.begin(), before.end(), weights);
    std::vector<std::int64_t> grouped(group.counts.size());
    solve_closure_group(static_cast<std::int32_t>(group.counts.size()), group.counts.data(),
                        group.blocks.data(), grouped.data());
    EXPECT_EQ(grouped, one_at_a_time) << label;
    EXPECT_TRUE(std::equal(after.begin(), after.end(), weights)) << label;
}

TEST_P(ClosureGroup, LeavesTheHeightsAndMatrixOfOneCaseAtATime) {
    std::mt19937 rng(33);
    for (int round = 0; round < 12; ++round) {
        const Group group = random_group(rng, 1 + static_cast<int>(rng() % TOWER_GROUP_CASES), 40);
        expect_group_as_one_at_a_time(rng, group, "round " + std::to_string(round));
    }
}

TEST_P(ClosureGroup, LeavesTheHeightsAndMatrixOfOneCaseAtATimeWhereAllSidesAreSmall) {
    // Groups whose every small case goes to the lanes: mixed counts, and one count alone, which
    // leaves one corner and self-entries raised case after case.
    std::mt19937 rng(35);
    for (int round = 0; round < 24; ++round) {
        const int cases = 1 + static_cast<int>(rng() % TOWER_GROUP_CASES);
        const Draw draw = round % 2 == 0 ? Draw::small_sides : Draw::one_count;
        const Group group = random_group(rng, cases, 40, draw, 1 + round / 2 % 8);
        expect_group_as_one_at_a_time(rng, group, "round " + std::to_string(round));
    }
}

TEST_P(ClosureGroup, LeavesTheHeightsAndMatrixOfOneCaseAtATimeWithTallTowers) {
    std::mt19937 rng(36);
    for (int round = 0; round < 8; ++round) {
        const int cases = 1 + static_cast<int>(rng() % TOWER_GROUP_CASES);
        const Group group = random_group(rng, cases, 40, Draw::tall);
        expect_group_as_one_at_a_time(rng, group, "round " + std::to_string(round));
    }
}

TEST_P(ClosureGroup, LeavesTheMatrixOfOneCaseAtATimeAboutTheTallTowersLimit) {
    // Cases on both sides of 10^9, told apart by the bound, by a side, or by the tallest tower
    // alone, each last of its count in its group, so that its corner is what the group leaves.
    const std::vector<Block> bound_passes = {{300000000, 400000000, 500000000},
                                             {300000000, 400000000, 500000000}};
    const std::vector<Block> small = {{1, 2, 3}, {4, 5, 6}};
    const struct {
        const char* label;
        std::vector<std::vector<Block>> cases;
    } rows[] = {
        {"two equal blocks whose bound passes 10^9 and whose tower does not",
         {small, bound_passes}},
        {"a tower of 10^9 - 1 by its bound", {{{1, 2, 999999998}}, {{3, 2, 1}}}},
        {"a tower of 10^9 that no side reaches", {{{3, 2, 1}}, {{1, 2, 999999999}}}},
        {"a side of 10^9", {{{7, 8, 9}}, {{1, 1, 1000000000}}}},
        {"two blocks that stack past 10^9, no side reaching it",
         {{{100000000, 200000000, 700000000}, {300000000, 400000000, 800000000}}, small}},
    };
    std::mt19937 rng(37);
    for (const auto& row : rows) {
        Group group;
        for (const std::vector<Block>& blocks : row.cases) {
            group.counts.push_back(static_cast<std::int32_t>(blocks.size()));
            group.blocks.insert(group.blocks.end(), blocks.begin(), blocks.end());
        }
        expect_group_as_one_at_a_time(rng, group, row.label);
    }
}

TEST_P(SortedGroup, GivesTheHeightsOfOneCaseAtATime) {
    std::mt19937 rng(34);
    for (int round = 0; round < 16; ++round) {
        const Draw draw = round < 12 ? Draw::cut : Draw::tall;
        const Group group =
            random_group(rng, 1 + static_cast<int>(rng() % TOWER_GROUP_CASES), 40, draw);
        std::vector<std::int64_t> one_at_a_time;
        const Block* blocks = group.blocks.data();
        for (const std::int32_t count : group.counts) {
            one_at_a_time.push_back(solve_sorted(count, blocks));
            if (count > 0) blocks += count;
        }
        std::vector<std::int64_t> grouped(group.counts.size());
        solve_sorted_group(static_cast<std::int32_t>(group.counts.size()), group.counts.data(),
                           group.blocks.data(), grouped.data());
        EXPECT_EQ(grouped, one_at_a_time) << "round " << round;
    }
}

}  // namespace
