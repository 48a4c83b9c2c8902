// tower_explain end to end: every tower it prints checked by the independent reading of
// tower_check.h against the case and against the heights both other tower programs print for the
// same file; and its lines for the cases the others cannot answer.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"
#include "tower_check.h"
#include "tower_oracle.h"

namespace {

using Cases = std::vector<std::vector<Block>>;

// Runs a tower program on text; expects it to succeed and returns its output.
std::string answers(const char* program, const std::string& text) {
    const ProgramRun run = run_on(program, "tolvane.in", text);
    EXPECT_EQ(run.status, 0) << program << ": " << run.err;
    return run.out;
}

// Checks tower_explain's towers for cases against tower_closure and, when every case fits it,
// tower_sorted.
void expect_checked_towers(const Cases& cases, bool sorted_takes_them, const std::string& label) {
    const std::string text = tower_file(cases);
    const std::vector<std::int64_t> heights = report_heights(answers(TOWER_CLOSURE_PATH, text));
    ASSERT_EQ(heights.size(), cases.size()) << label;
    if (sorted_takes_them) {
        EXPECT_EQ(report_heights(answers(TOWER_SORTED_PATH, text)), heights) << label;
    }
    EXPECT_EQ(check_explained_towers(answers(TOWER_EXPLAIN_PATH, text), cases, heights), "")
        << label;
}

// Sides up to 3 tie often, up to 30 sometimes, up to 10^7 rarely.
std::vector<Block> tie_prone_blocks(std::mt19937& rng, int count, int round) {
    static const std::int32_t MAX_SIDES[] = {3, 30, 10000000};
    return random_blocks(rng, count, MAX_SIDES[round % 3]);
}

TEST(ExplainProgram, ShowsAValidTallestTowerForRandomCases) {
    std::mt19937 rng(19);
    Cases cases;
    for (int round = 0; round < 150; ++round) {
        const int count = round % 3 == 0 ? 1 + round % 8 : 9 + static_cast<int>(rng() % 192);
        cases.push_back(tie_prone_blocks(rng, count, round));
    }
    cases.push_back(tie_prone_blocks(rng, 200, 2));
    expect_checked_towers(cases, true, "up to 200 blocks");

    Cases large;
    for (int round = 0; round < 5; ++round) {
        large.push_back(tie_prone_blocks(rng, 201 + static_cast<int>(rng() % 131), round));
    }
    large.push_back(tie_prone_blocks(rng, MAX_CASE_BLOCKS, 2));
    expect_checked_towers(large, false, "201 to 332 blocks");
    for (std::size_t i = 0; i < large.size(); ++i) {
        EXPECT_EQ(report_heights(answers(TOWER_EXPLAIN_PATH, tower_file({large[i]})))[0],
                  searched_tower(large[i]))
            << "large case " << i;
    }
}

TEST(ExplainProgram, ShowsAValidTallestTowerForEverySmallCase) {
    Cases cases;
    const auto blocks_of_sides = [](int max_side) {
        std::vector<Block> all;
        for (int x = 1; x <= max_side; ++x) {
            for (int y = 1; y <= max_side; ++y) {
                for (int z = 1; z <= max_side; ++z) all.push_back({x, y, z});
            }
        }
        return all;
    };
    for (const Block& b : blocks_of_sides(4)) cases.push_back({b});
    const std::vector<Block> upto3 = blocks_of_sides(3);
    for (const Block& a : upto3) {
        for (const Block& b : upto3) cases.push_back({a, b});
    }
    const std::vector<Block> upto2 = blocks_of_sides(2);
    for (const Block& a : upto2) {
        for (const Block& b : upto2) {
            for (const Block& c : upto2) cases.push_back({a, b, c});
        }
    }
    expect_checked_towers(cases, true, "every case of 1 to 3 small blocks");
}

TEST(ExplainProgram, ShowsAValidTallestTowerForTheExample) {
    std::ifstream file(EXAMPLES_DIR "/towers/tolvane.in");
    ASSERT_TRUE(file) << EXAMPLES_DIR;
    Cases cases;
    int count = 0;
    while (file >> count && count != 0) {
        std::vector<Block> blocks(static_cast<std::size_t>(count));
        for (Block& b : blocks) file >> b.x >> b.y >> b.z;
        cases.push_back(blocks);
    }
    ASSERT_FALSE(cases.empty());
    expect_checked_towers(cases, true, "the example");
}

TEST(ExplainProgram, ShowsTallTowersWithTheHeightsTheOthersReport) {
    // Heights of 10^9 and more, up to the 64-bit sums of full cases: every program reports the
    // searched height of every case it takes.
    std::mt19937 rng(20);
    const auto tall_case = [&](int count) {
        std::vector<Block> blocks;
        std::uniform_int_distribution<std::int32_t> side(1000000000, 2147483647);
        for (int i = 0; i < count; ++i) blocks.push_back({side(rng), side(rng), side(rng)});
        return blocks;
    };
    Cases all;
    for (int count : {1, 2, 5, 40, 200}) all.push_back(tall_case(count));
    const std::string sorted_takes = tower_file(all);
    std::vector<Block> cubes;
    for (int i = 0; i < MAX_CASE_BLOCKS; ++i) {
        const std::int32_t s = 2147483647 - i;
        cubes.push_back({s, s, s});
    }
    all.push_back(cubes);
    const std::string closure_takes = tower_file(all);
    all.push_back(tall_case(MAX_CASE_BLOCKS));
    std::vector<std::int64_t> heights;
    for (const std::vector<Block>& blocks : all) heights.push_back(searched_tower(blocks));
    EXPECT_GT(heights[5], std::int64_t{1} << 32);

    const std::vector<std::int64_t> closure_heights =
        report_heights(answers(TOWER_CLOSURE_PATH, closure_takes));
    EXPECT_EQ(closure_heights, std::vector<std::int64_t>(heights.begin(), heights.begin() + 6));
    EXPECT_EQ(report_heights(answers(TOWER_SORTED_PATH, sorted_takes)),
              std::vector<std::int64_t>(heights.begin(), heights.begin() + 5));
    EXPECT_EQ(check_explained_towers(answers(TOWER_EXPLAIN_PATH, tower_file(all)), all, heights),
              "");
}

struct Explained {
    const char* label;
    std::string input;
    std::string output;
};

TEST(ExplainProgram, PrintsTheseLines) {
    const std::string one_two_three =
        "Case 2: maximum height = 4\n"
        "  block 1: base 3 x 2, height 1\n"
        "  block 1: base 2 x 1, height 3\n";
    const Explained rows[] = {
        {"a cube and a brick", "2\n5 5 5\n6 8 10\n0\n",
         "Case 1: maximum height = 21\n"
         "  block 2: base 10 x 8, height 6\n"
         "  block 2: base 8 x 6, height 10\n"
         "  block 1: base 5 x 5, height 5\n"},
        {"of equal towers, the one whose lowest level comes from the first block",
         "3\n1 1 1\n2 2 2\n2 2 2\n0\n",
         "Case 1: maximum height = 3\n"
         "  block 2: base 2 x 2, height 2\n"
         "  block 1: base 1 x 1, height 1\n"},
        {"then the next level up by the same rule, and a block on its earlier dimension first",
         "1 7 7 7 2\n1 2 3\n3 2 1\n0\n",
         "Case 1: maximum height = 7\n  block 1: base 7 x 7, height 7\n" + one_two_three},
        {"a negative count", "-3\n1\n1 2 3\n0\n",
         "Case 1: no tower: the block count -3 is negative\n"
         "Case 2: maximum height = 4\n"
         "  block 1: base 3 x 2, height 1\n"
         "  block 1: base 2 x 1, height 3\n"},
        {"a side of 0, and the cases after it answered", "2\n1 2 3\n4 0 5\n2\n1 2 3\n3 2 1\n0\n",
         "Case 1: no tower: block 2 has a side of 0\n" + one_two_three},
        {"the first side of 0 or less of the first such block", "2\n-7 2 0\n1 -1 1\n0\n",
         "Case 1: no tower: block 1 has a side of -7\n"},
        {"the smallest side", "1\n3 3 -2147483648\n0\n",
         "Case 1: no tower: block 1 has a side of -2147483648\n"},
        {"a tower of 10^9", "2\n999999999 999999999 999999999\n1 1 1\n0\n",
         "Case 1: maximum height = 1000000000\n"
         "  block 1: base 999999999 x 999999999, height 999999999\n"
         "  block 2: base 1 x 1, height 1\n"},
        {"a tower beyond 32 bits",
         "2\n2147483647 2147483647 2147483647\n2147483646 2147483646 2147483646\n0\n",
         "Case 1: maximum height = 4294967293\n"
         "  block 1: base 2147483647 x 2147483647, height 2147483647\n"
         "  block 2: base 2147483646 x 2147483646, height 2147483646\n"},
    };
    for (const Explained& row : rows) {
        expect_run(run_on(TOWER_EXPLAIN_PATH, "tolvane.in", row.input), row.output, "", 0,
                   row.label);
    }
}

}  // namespace
