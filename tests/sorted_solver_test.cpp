// The sorted solver called directly: known answers, the Placement comparison, both versions of
// each kernel against a plain equivalent, the path for small cases and the whole solver against
// the plain version.
#include "sorted_solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "cpu_features.h"
#include "plain_sorted.h"
#include "sorted_kernel.h"
#include "sorted_small.h"

namespace {

constexpr std::int32_t MAX = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t MIN = std::numeric_limits<std::int32_t>::min();

std::int32_t solve(const std::vector<Block>& blocks) {
    return solve_sorted(static_cast<std::int32_t>(blocks.size()), blocks.data());
}

// The ranges random values are drawn from.
struct Spread {
    const char* label;
    std::int32_t low, high;
};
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
    for (Block& q : blocks) q = {dim(rng), dim(rng), dim(rng)};
    return blocks;
}

TEST(SortedSolver, ReportsNoTowerForACaseWithoutBlocks) {
    EXPECT_EQ(solve_sorted(-1, nullptr), NO_TOWER);
    EXPECT_EQ(solve_sorted(MIN, nullptr), NO_TOWER);
}

TEST(PlacementComparison, GivesTheSignOfTheSecondAMinusTheFirst) {
    struct Row {
        const char* label;
        Placement first, second;
        int sign;
    };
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
        EXPECT_EQ((got > 0) - (got < 0), row.sign) << row.label;
    }
}

// One version of the kernels.
struct KernelPath {
    const char* name;
    std::int32_t (*fill)(const std::int32_t*, const std::int32_t*, const std::int32_t*,
                         std::int32_t, std::int32_t*);
    void (*rank)(const std::int32_t*, std::int32_t, std::int32_t*);
};

void PrintTo(const KernelPath& path, std::ostream* out) { *out << path.name; }

constexpr std::int32_t UNTOUCHED = 0x5a5a5a5a;

bool untouched(std::vector<std::int32_t>::const_iterator from,
               std::vector<std::int32_t>::const_iterator to) {
    return std::all_of(from, to, [](std::int32_t value) { return value == UNTOUCHED; });
}

class SortedKernelTest : public testing::TestWithParam<KernelPath> {
protected:
    void SetUp() override {
        if (GetParam().fill == fill_table_avx2 && !cpu_has_avx2()) {
            GTEST_SKIP() << "this processor has no AVX2";
        }
    }

    // Fills the table of list, sorted by descending a, and checks it and the result against the
    // plain double loop, and that nothing after the list's entries was written.
    void expect_plain_table(const std::vector<Placement>& list, const std::string& label) {
        const std::size_t k = list.size();
        std::vector<std::int32_t> a(k), b(k), h(k);
        for (std::size_t i = 0; i < k; ++i) {
            a[i] = list[i].a;
            b[i] = list[i].b;
            h[i] = list[i].h;
        }
        std::vector<std::int32_t> table(k + 8, UNTOUCHED);
        const std::int32_t tallest = GetParam().fill(a.data(), b.data(), h.data(),
                                                     static_cast<std::int32_t>(k), table.data());
        const std::vector<std::int32_t> expected = plain_table(list);
        EXPECT_EQ(std::vector<std::int32_t>(table.begin(), table.begin() + k), expected) << label;
        EXPECT_EQ(tallest, *std::max_element(expected.begin(), expected.end())) << label;
        EXPECT_TRUE(untouched(table.begin() + k, table.end())) << label;
    }
};

TEST_P(SortedKernelTest, GivesThePlainTableOnKnownLists) {
    struct Row {
        const char* label;
        std::vector<Placement> list;
    };
    const Row rows[] = {
        {"one placement", {{5, 5, 7}}},
        {"equal a never stacks", {{2, 4, 1}, {2, 3, 1}}},
        {"equal b never stacks", {{4, 2, 1}, {3, 2, 1}}},
        {"smaller on both sides stacks", {{4, 4, 1}, {3, 3, 5}}},
        {"a negative entry is never carried", {{4, 4, -7}, {3, 3, 5}}},
        {"sums wrap", {{4, 4, MAX}, {3, 3, 1}}},
        {"extreme sides", {{MAX, MAX, 1}, {0, 0, 2}, {MIN + 1, MIN + 1, 3}, {MIN, MIN, 4}}},
    };
    for (const Row& row : rows) expect_plain_table(row.list, row.label);
}

TEST_P(SortedKernelTest, GivesThePlainTableOnRandomLists) {
    // Lengths on both sides of the vector width and of the block of rows, and at capacity.
    const int LENGTHS[] = {1, 2, 7, 8, 9, 16, 17, 23, 24, 25, 31, 47, 48, 49, 100, 1199, 1200};
    std::mt19937 rng(7);
    for (const Spread& spread : SPREADS) {
        std::uniform_int_distribution<std::int32_t> value(spread.low, spread.high);
        for (int length : LENGTHS) {
            std::vector<Placement> list(static_cast<std::size_t>(length));
            for (Placement& p : list) p = {value(rng), value(rng), value(rng)};
            std::qsort(list.data(), list.size(), sizeof(Placement), compare_placements);
            expect_plain_table(list, std::string(spread.label) + ", " + std::to_string(length));
        }
    }
}

TEST_P(SortedKernelTest, RanksValuesAsAStableSortOrdersThem) {
    std::mt19937 rng(9);
    for (const Spread& spread : SPREADS) {
        std::uniform_int_distribution<std::int32_t> value(spread.low, spread.high);
        for (int n : {0, 1, 2, 7, 8, 9, 16, 17, 30, 31, 32, 33, 100}) {
            const std::string label = std::string(spread.label) + ", " + std::to_string(n);
            std::vector<std::int32_t> values(static_cast<std::size_t>(n));
            for (std::int32_t& v : values) v = value(rng);
            std::vector<std::int32_t> order(values.size());
            for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::int32_t>(i);
            std::stable_sort(order.begin(), order.end(),
                             [&](std::int32_t i, std::int32_t j) { return values[i] > values[j]; });
            std::vector<std::int32_t> expected(values.size());
            for (std::size_t r = 0; r < order.size(); ++r) {
                expected[order[r]] = static_cast<std::int32_t>(r);
            }
            std::vector<std::int32_t> rank(values.size() + 8, UNTOUCHED);
            GetParam().rank(values.data(), n, rank.data());
            EXPECT_EQ(std::vector<std::int32_t>(rank.begin(), rank.begin() + n), expected) << label;
            EXPECT_TRUE(untouched(rank.begin() + n, rank.end())) << label;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, SortedKernelTest,
                         testing::Values(KernelPath{"portable", fill_table_portable, rank_portable},
                                         KernelPath{"avx2", fill_table_avx2, rank_avx2}),
                         [](const testing::TestParamInfo<KernelPath>& info) {
                             return std::string(info.param.name);
                         });

class SortedSmallTest : public testing::Test {
protected:
    void SetUp() override {
        if (!cpu_has_avx2()) GTEST_SKIP() << "this processor has no AVX2";
    }
};

std::int32_t solve_small(const std::vector<Block>& blocks) {
    return solve_small_avx2(static_cast<std::int32_t>(blocks.size()), blocks.data());
}

TEST_F(SortedSmallTest, AgreesWithThePlainVersionOnKnownCases) {
    struct Row {
        const char* label;
        std::vector<Block> blocks;
    };
    const Row rows[] = {
        {"the largest dimensions", {{MAX, MAX, MAX}}},
        {"the smallest dimensions", {{MIN, MIN, MIN}}},
        {"both extremes in one block", {{MAX, MIN, 0}}},
        {"sums that wrap", {{MAX, MAX - 1, MAX - 2}, {MAX - 3, MAX - 4, MAX - 5}}},
        {"negative heights", {{5, 6, -7}, {4, 5, -1}, {3, 4, -2}}},
        {"four equal cubes", {{7, 7, 7}, {7, 7, 7}, {7, 7, 7}, {7, 7, 7}}},
        {"ties across blocks", {{3, 5, 3}, {5, 3, 5}, {3, 3, 5}, {5, 5, 3}}},
        {"a chain through all 24 placements", {{12, 11, 10}, {9, 8, 7}, {6, 5, 4}, {3, 2, 1}}},
        {"the same blocks listed the other way round",
         {{3, 2, 1}, {6, 5, 4}, {9, 8, 7}, {12, 11, 10}}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(solve_small(row.blocks), plain_sorted_tower(row.blocks)) << row.label;
    }
}

TEST_F(SortedSmallTest, AgreesWithThePlainVersionOnRandomCases) {
    // 1 to 4 Blocks give 6 to 24 rows, four to a vector: the last vector half full or full.
    std::mt19937 rng(10);
    for (const Spread& spread : SPREADS) {
        for (int count = 1; count <= SMALL_MAX_BLOCKS; ++count) {
            for (int round = 0; round < 300; ++round) {
                const std::vector<Block> blocks = random_blocks_in(rng, count, spread);
                ASSERT_EQ(solve_small(blocks), plain_sorted_tower(blocks))
                    << spread.label << ", " << count << " blocks, round " << round;
            }
        }
    }
}

TEST(SortedSolver, AgreesWithThePlainVersionOnRandomCases) {
    // Small and large cases are sorted differently; 10 and 11 Blocks lie on both sides.
    const int COUNTS[] = {1, 2, 3, 5, 10, 11, 40, 199, SORTED_MAX_BLOCKS};
    std::mt19937 rng(8);
    for (const Spread& spread : SPREADS) {
        for (int count : COUNTS) {
            const std::vector<Block> blocks = random_blocks_in(rng, count, spread);
            EXPECT_EQ(solve(blocks), plain_sorted_tower(blocks))
                << spread.label << ", " << count << " blocks";
        }
    }
}

TEST(SortedSolver, AgreesWithThePlainVersionOnExtremeDimensions) {
    const std::vector<Block> cases[] = {
        {{MAX, MAX - 1, MAX - 2},
         {1, 2, MAX},
         {MIN, 0, -5},
         {0, 0, 0},
         {MIN, MIN, MIN},
         {-1, 2, -3}},
        {{MAX, MAX, MAX}, {MAX - 1, MAX - 1, MAX - 1}},
        {{MIN, MAX, 0}},
    };
    for (const std::vector<Block>& blocks : cases) {
        EXPECT_EQ(solve(blocks), plain_sorted_tower(blocks));
    }
}

}  // namespace
