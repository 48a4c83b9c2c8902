// The sorted solver and its kernels called directly: the Placement comparison, every path of the
// kernels that this processor runs against a plain equivalent (the table fill, the ranking and the
// small-case solver), and the whole solver against the plain version on every path. Lengths are
// chosen around the vector widths (4 and 8 lanes) and the blocks of rows of the table fill (12, 24
// and 28 rows).
#include "sorted_solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "plain_sorted.h"
#include "runnable_paths.h"
#include "solver_paths.h"
#include "sorted_kernels.h"

namespace {

class SortedSolver : public OnEverySortedPath {};
ON_EVERY_PATH(SortedSolver, SORTED_PATHS, "sorted");

constexpr std::int32_t MAX = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t MIN = std::numeric_limits<std::int32_t>::min();

// Outside the part a kernel may write.
constexpr std::int32_t UNTOUCHED = 0x5a5a5a5a;

// The two-argument call picks a different overload, so this does not call itself. Every kernel
// check below loops over the list it returns.
std::vector<SortedPath> runnable_paths() {
    return runnable_paths(SORTED_PATHS, "sorted");
}

std::int64_t solve(const std::vector<Block>& blocks) {
    return solve_sorted(static_cast<std::int32_t>(blocks.size()), blocks.data());
}

// The ranges random values are drawn from.
struct Spread {
    const char* label;
    // Both ends are inclusive, as std::uniform_int_distribution takes them, so MAX and MIN
    // themselves can be drawn.
    std::int32_t low, high;
};
// Each range stresses something different: 1 to 4 yields many ties, values near MAX make sums pass
// the 32-bit limit (MAX + MAX wraps to -2), and the full range holds pairs whose difference does
// not fit in 32 bits. Every random test below loops over all of these ranges.
const Spread SPREADS[] = {
    {"many equal values", 1, 4},
    {"values up to 1000", 1, 1000},
    {"any 32-bit value", MIN, MAX},
    {"equal values near the largest", MAX - 3, MAX},
    {"equal values near the smallest", MIN, MIN + 3},
};

std::vector<Block> random_blocks_in(std::mt19937& rng, int count, const Spread& spread) {
    std::uniform_int_distribution<std::int32_t> dim(spread.low, spread.high);
    std::vector<Block> blocks(static_cast<std::size_t>(count));
    // The braces fix the order of the three draws from left to right. As arguments of an ordinary
    // function call they could be evaluated in any order, and the same seed could give other
    // blocks.
    for (Block& q : blocks) q = {dim(rng), dim(rng), dim(rng)};
    return blocks;
}

// True for an empty tail. A stray write that stores the marker value itself goes unnoticed, so the
// marker must be a value the kernels are unlikely to produce, unlike 0 or a small rank.
bool untouched_after(const std::vector<std::int32_t>& values, std::size_t from) {
    return std::all_of(values.begin() + static_cast<std::ptrdiff_t>(from), values.end(),
                       [](std::int32_t value) { return value == UNTOUCHED; });
}

TEST_P(SortedSolver, ReportsNoTowerForACaseWithoutBlocks) {
    EXPECT_EQ(solve_sorted(-1, nullptr), NO_TOWER);
    EXPECT_EQ(solve_sorted(MIN, nullptr), NO_TOWER);
}

TEST(PlacementComparison, GivesTheSignOfTheSecondAMinusTheFirst) {
    struct Row {
        const char* label;
        Placement first, second;
        int sign;
    };
    // The rows with extremes fail for a comparison that subtracts in 32 bits: MAX - MIN is
    // 4294967295, which wraps to -1 and has the wrong sign. The {1, 9, 9} and {3, 100, 0} rows
    // show that b and h have no say in the order.
    const Row rows[] = {
        {"second larger", {1, 9, 9}, {2, 0, 0}, 1},
        {"first larger", {2, 0, 0}, {1, 9, 9}, -1},
        {"equal a, other fields differ", {3, 100, 0}, {3, -5, 7}, 0},
        {"a difference beyond 32 bits, second larger", {MIN, 0, 0}, {MAX, 0, 0}, 1},
        {"a difference beyond 32 bits, first larger", {MAX, 0, 0}, {MIN, 0, 0}, -1},
        {"negative and positive", {-1, 0, 0}, {MAX, 0, 0}, 1},
    };
    for (const Row& row : rows) {
        const int got = compare_placements(&row.first, &row.second);
        // Only the sign is part of the qsort contract, so any positive result counts as 1 and any
        // negative one as -1.
        EXPECT_EQ((got > 0) - (got < 0), row.sign) << row.label;
    }
}

// Fills the table of list, sorted by descending a, on every path and checks it and the result
// against the plain double loop, and that nothing after the list's entries was written. The
// columns are exactly k long, so the sanitizer build catches a read past them.
void expect_plain_table(const std::vector<Placement>& list, const std::string& label) {
    const std::size_t k = list.size();
    std::vector<std::int32_t> a(k), b(k), h(k);
    for (std::size_t i = 0; i < k; ++i) {
        a[i] = list[i].a;
        b[i] = list[i].b;
        h[i] = list[i].h;
    }
    const std::vector<std::int32_t> expected = plain_table(list);
    const std::int32_t tallest = k == 0 ? MIN : *std::max_element(expected.begin(), expected.end());
    // In 64 bits the same, without wrapping.
    const std::vector<std::int64_t> expected_tall = plain_tall_table(list);
    const std::int64_t tallest_tall =
        k == 0 ? MIN : *std::max_element(expected_tall.begin(), expected_tall.end());
    for (const SortedPath& path : runnable_paths()) {
        std::vector<std::int32_t> table(k + 8, UNTOUCHED);
        const std::int32_t got = path.fill_table(a.data(), b.data(), h.data(),
                                                 static_cast<std::int32_t>(k), table.data());
        EXPECT_EQ(std::vector<std::int32_t>(table.begin(), table.begin() + k), expected)
            << label << ", " << path.name;
        EXPECT_EQ(got, tallest) << label << ", " << path.name;
        EXPECT_TRUE(untouched_after(table, k)) << label << ", " << path.name;
        std::vector<std::int64_t> tall_table(k + 8, UNTOUCHED);
        const std::int64_t tall = path.fill_tall_table(
            a.data(), b.data(), h.data(), static_cast<std::int32_t>(k), tall_table.data());
        EXPECT_EQ(std::vector<std::int64_t>(tall_table.begin(), tall_table.begin() + k),
                  expected_tall)
            << label << ", " << path.name << " in 64 bits";
        EXPECT_EQ(tall, tallest_tall) << label << ", " << path.name << " in 64 bits";
        EXPECT_TRUE(std::all_of(tall_table.begin() + static_cast<std::ptrdiff_t>(k),
                                tall_table.end(),
                                [](std::int64_t entry) { return entry == UNTOUCHED; }))
            << label << ", " << path.name << " in 64 bits";
    }
}

TEST(SortedKernels, TheTableFillGivesThePlainTableOnKnownLists) {
    struct Row {
        const char* label;
        std::vector<Placement> list;
    };
    // Each list must already be in descending order of a, because nothing sorts it on the way to
    // the kernel. In the row with pairs of equal a, {5, 8, 1} fits on {9, 9, 2} but not on {9, 8,
    // 3}, where b is equal, so two rows with the same a can differ in what fits on them. In the
    // wrapping row, MAX + 1 comes to MIN.
    const Row rows[] = {
        {"no placements", {}},
        {"one placement", {{5, 5, 7}}},
        {"equal a never stacks", {{2, 4, 1}, {2, 3, 1}}},
        {"equal b never stacks", {{4, 2, 1}, {3, 2, 1}}},
        {"smaller on both sides stacks", {{4, 4, 1}, {3, 3, 5}}},
        {"a negative entry is never carried", {{4, 4, -7}, {3, 3, 5}}},
        {"sums wrap", {{4, 4, MAX}, {3, 3, 1}}},
        {"extreme sides", {{MAX, MAX, 1}, {0, 0, 2}, {MIN + 1, MIN + 1, 3}, {MIN, MIN, 4}}},
        {"a pair with equal a under one that fits",
         {{9, 9, 2}, {9, 8, 3}, {5, 4, 1}, {5, 8, 1}, {4, 3, 6}, {4, 2, 6}}},
        {"pairs of equal a in a long run of equal a",
         {{7, 9, 1}, {7, 8, 1}, {7, 7, 1}, {7, 6, 1}, {7, 5, 1}, {7, 4, 1}, {6, 1, 1}}},
    };
    for (const Row& row : rows) expect_plain_table(row.list, row.label);
}

// Random lists of length placements sorted by descending a; when paired, each a is listed twice
// in a row with b and h swapped, as the solver lists a dimension's two Placements.
std::vector<Placement> random_list(std::mt19937& rng, const Spread& spread, int length,
                                   bool paired) {
    std::uniform_int_distribution<std::int32_t> value(spread.low, spread.high);
    std::vector<Placement> list(static_cast<std::size_t>(length));
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Three values are drawn even for an entry that the next line overwrites, so paired and
        // unpaired lists of one length use up the same number of draws.
        list[i] = {value(rng), value(rng), value(rng)};
        // Entries 1, 3, 5 and so on copy the one before them with b and h exchanged: {5, 2, 9} is
        // followed by {5, 9, 2}.
        if (paired && i % 2 == 1) list[i] = {list[i - 1].a, list[i - 1].h, list[i - 1].b};
    }
    if (paired) {
        // Sorting the pairs by their first Placement keeps each pair together.
        std::vector<std::vector<Placement>> pairs;
        // With an odd length the last group holds a single Placement: length 5 gives groups of 2,
        // 2 and 1. Sorting can move that single one forward, and the pairs behind it then start at
        // odd rows, so the kernels also meet pairs that are not aligned to even rows.
        for (std::size_t i = 0; i < list.size(); i += 2) {
            pairs.push_back(std::vector<Placement>(
                list.begin() + static_cast<std::ptrdiff_t>(i),
                list.begin() + static_cast<std::ptrdiff_t>(std::min(i + 2, list.size()))));
        }
        // Comparing p[0] is enough because both members of a pair share their a, and no group is
        // empty. Sorting single Placements by a could instead mix two pairs that have the same a.
        std::stable_sort(pairs.begin(), pairs.end(),
                         [](const auto& p, const auto& q) { return p[0].a > q[0].a; });
        list.clear();
        for (const auto& pair : pairs) list.insert(list.end(), pair.begin(), pair.end());
    } else {
        // qsort need not keep entries of equal a in their drawn order. That does not disturb the
        // check, since the expected and the actual table are both computed from the one resulting
        // list.
        std::qsort(list.data(), list.size(), sizeof(Placement), compare_placements);
    }
    return list;
}

TEST(SortedKernels, TheTableFillGivesThePlainTableOnRandomLists) {
    // Lengths on both sides of the vector widths and of the blocks of rows, and at capacity.
    const int LENGTHS[] = {1,  2,  3,  4,  5,  7,  8,  9,   11,   12,
                           13, 16, 17, 23, 24, 25, 28, 29,  36,   37,
                           47, 48, 49, 56, 57, 72, 73, 100, 1199, MAX_PLACEMENTS};
    // One generator runs through all the loops, so adding or removing a length, or reordering the
    // spreads, changes every list drawn after that point.
    std::mt19937 rng(7);
    for (const Spread& spread : SPREADS) {
        for (const bool paired : {false, true}) {
            for (const int length : LENGTHS) {
                const std::vector<Placement> list = random_list(rng, spread, length, paired);
                expect_plain_table(list, std::string(spread.label) +
                                             (paired ? ", paired, " : ", ") +
                                             std::to_string(length));
            }
        }
    }
}

TEST(SortedKernels, TheTableFillGivesThePlainTableOnTheSolversLists) {
    // The Placements of random Blocks, as the solver lists them, for every count it fills.
    std::mt19937 rng(11);
    for (const Spread& spread : SPREADS) {
        // Each Block gives 6 Placements, so 2 and 4 Blocks fill exactly 12 and 24 rows, while 5
        // Blocks give 30 and leave a remainder after either size.
        for (const int count : {1, 2, 4, 5, 8, 13, 40, SORTED_MAX_BLOCKS}) {
            const std::vector<Block> blocks = random_blocks_in(rng, count, spread);
            expect_plain_table(plain_sorted_list(blocks), std::string(spread.label) + ", " +
                                                              std::to_string(count) + " blocks");
        }
    }
}

// A value's rank is its position in a stable descending sort. For {3, 8, 8} the sorted order of
// indices is 1, 2, 0, so the expected ranks are {2, 0, 1}: the earlier 8 comes first.
TEST(SortedKernels, TheRankingOrdersValuesAsAStableSortDoes) {
    std::mt19937 rng(9);
    for (const Spread& spread : SPREADS) {
        std::uniform_int_distribution<std::int32_t> value(spread.low, spread.high);
        // With n = 0 there is nothing to rank, and the check comes down to all 8 spare entries
        // staying untouched. 30 values are the 3 dimensions of 10 Blocks.
        for (const int n : {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 30, 31, 32, 33, 100}) {
            const std::string label = std::string(spread.label) + ", " + std::to_string(n);
            std::vector<std::int32_t> values(static_cast<std::size_t>(n));
            for (std::int32_t& v : values) v = value(rng);
            std::vector<std::int32_t> order(values.size());
            for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::int32_t>(i);
            // The comparison is strict, so equal values compare as equivalent and the stable sort
            // leaves their indices ascending.
            std::stable_sort(order.begin(), order.end(),
                             [&](std::int32_t i, std::int32_t j) { return values[i] > values[j]; });
            std::vector<std::int32_t> expected(values.size());
            for (std::size_t r = 0; r < order.size(); ++r) {
                // Turns the list of indices by rank into a list of ranks by index, which is the
                // form the kernel writes.
                expected[order[r]] = static_cast<std::int32_t>(r);
            }
            for (const SortedPath& path : runnable_paths()) {
                std::vector<std::int32_t> ranks(values.size() + 8, UNTOUCHED);
                path.rank(values.data(), n, ranks.data());
                EXPECT_EQ(std::vector<std::int32_t>(ranks.begin(), ranks.begin() + n), expected)
                    << label << ", " << path.name;
                EXPECT_TRUE(untouched_after(ranks, values.size())) << label << ", " << path.name;
            }
        }
    }
}

void expect_plain_small_tower(const std::vector<Block>& blocks, const std::string& label) {
    // The plain answer is computed once, before the loop, so every path is held to the same value.
    const std::int32_t expected = plain_sorted_tower(blocks);
    for (const SortedPath& path : runnable_paths()) {
        EXPECT_EQ(path.solve_small(static_cast<std::int32_t>(blocks.size()), blocks.data()),
                  expected)
            << label << ", " << path.name;
    }
}

TEST(SortedKernels, TheSmallSolverAgreesWithThePlainVersionOnKnownCases) {
    struct Row {
        const char* label;
        std::vector<Block> blocks;
    };
    // The rows keep to the 1 to 4 Blocks that solve_small takes. The chain of four blocks reaches
    // 52: each block stands on its own largest base, as 12 + 10, 9 + 7, 6 + 4 and 3 + 1. The row
    // with one tie repeats only the 12, in its first and last block.
    const Row rows[] = {
        {"the largest dimensions", {{MAX, MAX, MAX}}},
        {"the smallest dimensions", {{MIN, MIN, MIN}}},
        {"both extremes in one block", {{MAX, MIN, 0}}},
        {"one block 1 2 3", {{1, 2, 3}}},
        {"a cube and a brick", {{5, 5, 5}, {6, 8, 10}}},
        {"sums that wrap", {{MAX, MAX - 1, MAX - 2}, {MAX - 3, MAX - 4, MAX - 5}}},
        {"three cubes", {{3, 3, 3}, {2, 2, 2}, {1, 1, 1}}},
        {"negative heights", {{5, 6, -7}, {4, 5, -1}, {3, 4, -2}}},
        {"four equal cubes", {{7, 7, 7}, {7, 7, 7}, {7, 7, 7}, {7, 7, 7}}},
        {"ties across blocks", {{3, 5, 3}, {5, 3, 5}, {3, 3, 5}, {5, 5, 3}}},
        {"one tie among distinct dimensions", {{12, 11, 10}, {9, 8, 7}, {6, 5, 4}, {3, 2, 12}}},
        {"a chain through all 24 placements", {{12, 11, 10}, {9, 8, 7}, {6, 5, 4}, {3, 2, 1}}},
        {"the same blocks listed the other way round",
         {{3, 2, 1}, {6, 5, 4}, {9, 8, 7}, {12, 11, 10}}},
    };
    for (const Row& row : rows) expect_plain_small_tower(row.blocks, row.label);
}

TEST(SortedKernels, TheSmallSolverAgreesWithThePlainVersionOnRandomCases) {
    // 1 to 4 Blocks give 6 to 24 rows: vectors of 4 or 8 lanes, the last one half full or full.
    std::mt19937 rng(10);
    for (const Spread& spread : SPREADS) {
        for (int count = 1; count <= SORTED_SMALL_MAX_BLOCKS; ++count) {
            // 300 rounds for 4 counts and 5 spreads make 6000 cases, each run on every path. The
            // round number in the label tells which one failed.
            for (int round = 0; round < 300; ++round) {
                expect_plain_small_tower(random_blocks_in(rng, count, spread),
                                         std::string(spread.label) + ", " + std::to_string(count) +
                                             " blocks, round " + std::to_string(round));
            }
        }
    }
}

TEST_P(SortedSolver, AgreesWithThePlainVersionOnRandomCases) {
    // Up to 4 Blocks are solved in registers, up to 10 ranked by pairs, more by a radix sort.
    const int COUNTS[] = {1, 2, 3, 4, 5, 10, 11, 40, 199, SORTED_MAX_BLOCKS};
    std::mt19937 rng(8);
    for (const Spread& spread : SPREADS) {
        for (const int count : COUNTS) {
            const std::vector<Block> blocks = random_blocks_in(rng, count, spread);
            EXPECT_EQ(solve(blocks), plain_sorted_height(blocks))
                << spread.label << ", " << count << " blocks";
        }
    }
}

TEST_P(SortedSolver, AgreesWithThePlainVersionOnExtremeDimensions) {
    struct Row {
        const char* label;
        std::vector<Block> blocks;
    };
    const Row rows[] = {
        {"six blocks of extremes",
         {{MAX, MAX - 1, MAX - 2},
          {1, 2, MAX},
          {MIN, 0, -5},
          {0, 0, 0},
          {MIN, MIN, MIN},
          {-1, 2, -3}}},
        {"two near-largest cubes", {{MAX, MAX, MAX}, {MAX - 1, MAX - 1, MAX - 1}}},
        {"one block of extremes", {{MIN, MAX, 0}}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(solve(row.blocks), plain_sorted_height(row.blocks)) << row.label;
}

}  // namespace
