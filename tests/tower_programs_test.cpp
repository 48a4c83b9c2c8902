// The tower programs run end to end in a temporary folder: answered inputs and refused inputs.
// Every row runs against each tower program (the refused inputs against tower_explain too); what
// all programs refuse alike is in shared_refusals_test.cpp.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "closure_limits.h"
#include "run_program.h"
#include "sorted_limits.h"

namespace {

struct BuiltTowerProgram {
    const char* name;
    const char* path;
    int capacity;                // the most Blocks the program takes in one case
    const char* one_case_lines;  // what it prints for the case "1 1 2 3"
    std::string capacity_note;   // what its message on a count above capacity adds
};

void PrintTo(const BuiltTowerProgram& program, std::ostream* out) {
    *out << program.name;
}

const char ONE_CASE_REPORT[] = "Case 1: maximum height = 4\n";

const BuiltTowerProgram TOWER_PROGRAMS[] = {
    {"tower_closure", TOWER_CLOSURE_PATH, CLOSURE_MAX_BLOCKS, ONE_CASE_REPORT, ""},
    {"tower_sorted", TOWER_SORTED_PATH, SORTED_MAX_BLOCKS, ONE_CASE_REPORT,
     "; tower_closure takes " + std::to_string(CLOSURE_MAX_BLOCKS)},
};

// The programs that read the tower case file alike and refuse the same inputs.
const BuiltTowerProgram TOWER_READERS[] = {
    TOWER_PROGRAMS[0],
    TOWER_PROGRAMS[1],
    {"tower_explain", TOWER_EXPLAIN_PATH, MAX_CASE_BLOCKS,
     "Case 1: maximum height = 4\n"
     "  block 1: base 3 x 2, height 1\n"
     "  block 1: base 2 x 1, height 3\n",
     ""},
};

// A case of cubes with sides 1..count: each rests on every larger one, so the tower is all of them.
std::string cubes_case(int count) {
    // The text has no terminating 0, so a caller can append another case or the 0 itself.
    std::string text = std::to_string(count) + "\n";
    for (int side = 1; side <= count; ++side) {
        const std::string s = std::to_string(side);
        text += s + " " + s + " " + s + "\n";
    }
    return text;
}

std::string report(int case_number, std::int64_t height) {
    return "Case " + std::to_string(case_number) + ": maximum height = " + std::to_string(height) +
           "\n";
}

class TowerProgramTest : public testing::TestWithParam<BuiltTowerProgram> {};

struct Answered {
    const char* label;
    std::string input;
    std::string output;
};

TEST_P(TowerProgramTest, AnswersEveryCase) {
    const int cap = GetParam().capacity;
    const Answered rows[] = {
        {"only the terminating 0", "0\n", ""},
        {"an empty file is an empty batch", "", ""},
        {"white space only is an empty batch", " \n\t\n", ""},
        {"one case", "1\n10 20 30\n0\n", report(1, 40)},
        {"line breaks are free", "1 10\n20\n30\n0", report(1, 40)},
        {"a block split over lines, blocks sharing a line", "2 5 5\n5 6 8 10 0", report(1, 21)},
        {"cases in file order", "1\n1 2 3\n2\n4 4 4\n4 4 4\n3\n3 3 3\n2 2 2\n1 1 1\n0\n",
         report(1, 4) + report(2, 4) + report(3, 6)},
        {"nothing after the 0 is read", "1 2 2 2 0 garbage 7 -", report(1, 2)},
        {"0 ends the input even when text runs into it", "0junk", ""},
        {"signs and leading zeros", "+1 +010 020 0030 -0", report(1, 40)},
        {"every kind of white space", "1\r\n1\t2\v3\f\r\n0\r\n", report(1, 4)},
        {"a negative count is a case without blocks", "-3 1 1 2 3 0",
         report(1, -1000000000) + report(2, 4)},
        {"a full case, then a small one", cubes_case(cap) + "1\n1 2 3\n0\n",
         report(1, cap * (cap + 1) / 2) + report(2, 4)},
        {"towers of 10^9 and beyond 32 bits",
         "2\n2147483647 2147483647 2147483647\n2147483646 2147483646 2147483646\n"
         "1\n1 2 999999999\n"
         "3\n1 2 2147483647\n3 4 2147483647\n1 1 1\n"
         "2\n5 6 1500000000\n2000000000 2000000001 7\n0\n",
         report(1, 4294967293) + report(2, 1000000000) + report(3, 4294967297) +
             report(4, 3500000013)},
    };
    for (const Answered& row : rows) {
        expect_run(run_on(GetParam().path, "tolvane.in", row.input), row.output, "", 0, row.label);
    }
}

struct Refused {
    const char* label;
    std::string input;
    std::string output;    // the reports of the cases before the fault
    std::string position;  // line:column of the fault
    std::string error;     // standard error after "<program>: tolvane.in:<position>: "
};

class TowerRefusalTest : public testing::TestWithParam<BuiltTowerProgram> {};

TEST_P(TowerRefusalTest, RefusesBadInputAndKeepsEarlierReports) {
    const int cap = GetParam().capacity;
    const std::string one_case = "1 1 2 3\n";
    const std::string first = GetParam().one_case_lines;
    // Enough cases that the fault lies several buffers of the reader in.
    std::string many_cases;
    std::string many_reports;
    for (int i = 1; i <= 40000; ++i) {
        many_cases += one_case;
        many_reports += "Case " + std::to_string(i) + first.substr(std::string("Case 1").size());
    }
    const Refused rows[] = {
        {"a word for a count", one_case + "abc\n0\n", first, "2:1",
         "case 2: expected a block count, found \"abc\""},
        {"a word at the very start", "x 0", "", "1:1",
         "case 1: expected a block count, found \"x\""},
        {"a decimal point", "1\n1 2 3.5\n0", first, "2:6",
         "case 2: expected a block count, found \".5\""},
        {"a byte order mark, in escapes",
         "\xEF\xBB\xBF"
         "1 1 2 3 0",
         "", "1:1",
         "case 1: expected a block count, found \"\\xEF\\xBB\\xBF1\" (a UTF-8 byte order mark)"},
        {"a byte order mark inside a case",
         one_case + "1 \xEF\xBB\xBF"
                    "2 3 4 0",
         first, "2:3",
         "case 2: expected 3 dimensions for block 1 of 1, found \"\\xEF\\xBB\\xBF2\" (a UTF-8 "
         "byte order mark)"},
        {"a long token, cut", one_case + std::string(5000, 'y'), first, "2:1",
         "case 2: expected a block count, found \"" + std::string(23, 'y') + "...\""},
        {"line ends of carriage return and line feed", "1\r\n1 2 x", "", "2:5",
         "case 1: expected 3 dimensions for block 1 of 1, found \"x\""},
        {"a fault several buffers in", many_cases + "\n  x", many_reports, "40002:3",
         "case 40001: expected a block count, found \"x\""},
        {"a lone sign for a dimension", one_case + "2 1 2 3 - 4 5 0", first, "2:9",
         "case 2: expected 3 dimensions for block 2 of 2, found \"-\""},
        {"a count out of range", "2147483648 0", "", "1:1",
         "case 1: block count \"2147483648\" is out of the 32-bit range"},
        {"a dimension out of range", one_case + "1 1 -2147483649 1 0", first, "2:5",
         "case 2: dimension \"-2147483649\" of block 1 of 1 is out of the 32-bit range"},
        {"input ends inside a case", one_case + "2 4 5 6 7", first, "2:10",
         "case 2: input ends in block 2 of 2"},
        {"input ends after a case", one_case, first, "2:1",
         "input ends after case 1 without the terminating 0"},
        {"a count above capacity", one_case + cubes_case(cap + 1) + "0\n", first, "2:1",
         "case 2 has " + std::to_string(cap + 1) + " blocks; at most " + std::to_string(cap) +
             " fit" + GetParam().capacity_note},
        {"a huge count", "2147483647 1 1 1", "", "1:1",
         "case 1 has 2147483647 blocks; at most " + std::to_string(cap) + " fit" +
             GetParam().capacity_note},
    };
    for (const Refused& row : rows) {
        expect_run(
            run_on(GetParam().path, "tolvane.in", row.input), row.output,
            std::string(GetParam().name) + ": tolvane.in:" + row.position + ": " + row.error + "\n",
            1, row.label);
    }
}

TEST_P(TowerProgramTest, RefusesAFaultAmongSmallCasesAfterReportingEveryOneBefore) {
    // Small cases of 1 to 8 Blocks in a varying order, solved together where their bytes are
    // buffered: a fault after them still comes after every one of their reports.
    std::string cases;
    std::string reports;
    int lines = 0;
    for (int c = 1; c <= 300; ++c) {
        const int count = 1 + (c * 5) % 8;
        cases += cubes_case(count);
        lines += count + 1;
        reports += report(c, count * (count + 1) / 2);
    }
    const std::string next = std::to_string(lines + 1) + ":";  // the line after the cases
    const Refused rows[] = {
        {"a bad number", cases + "2 1 2 3 4 x 6 0", reports, next + "11",
         "case 301: expected 3 dimensions for block 2 of 2, found \"x\""},
        {"a cut-short file", cases + "3 1 2 3 4", reports, next + "10",
         "case 301: input ends in block 2 of 3"},
        {"no terminating 0", cases, reports, next + "1",
         "input ends after case 300 without the terminating 0"},
        {"a count above capacity", cases + "999 1 1 1 0", reports, next + "1",
         "case 301 has 999 blocks; at most " + std::to_string(GetParam().capacity) + " fit" +
             GetParam().capacity_note},
    };
    for (const Refused& row : rows) {
        expect_run(
            run_on(GetParam().path, "tolvane.in", row.input), row.output,
            std::string(GetParam().name) + ": tolvane.in:" + row.position + ": " + row.error + "\n",
            1, row.label);
    }
}

std::string tower_program_name(const testing::TestParamInfo<BuiltTowerProgram>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(, TowerProgramTest, testing::ValuesIn(TOWER_PROGRAMS), tower_program_name);
INSTANTIATE_TEST_SUITE_P(, TowerRefusalTest, testing::ValuesIn(TOWER_READERS), tower_program_name);

}  // namespace
