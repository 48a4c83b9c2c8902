// The four programs as the end-to-end tests that run each of them see them: one table, and the
// naming of a test by the program it runs.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

struct Program {
    const char* name;
    const char* path;          // the built program
    const char* input_name;    // its fixed input file
    const char* batch;         // a short batch with its terminating 0
    const char* answers;       // what the program prints for batch
    const char* bad_batch;     // one case and then a word
    const char* bad_message;   // the message for bad_batch, after "<program>: <input>:"
    const char* options = "";  // its own options in the usage line, e.g. " [--steps FIRST-LAST]"
};

inline void PrintTo(const Program& program, std::ostream* out) {
    *out << program.name;
}

inline const Program PROGRAMS[] = {
    {"tower_closure", TOWER_CLOSURE_PATH, "tolvane.in", "1\n1 2 3\n0\n",
     "Case 1: maximum height = 4\n", "1 1 2 3 x",
     "1:9: case 2: expected a block count, found \"x\""},
    {"tower_sorted", TOWER_SORTED_PATH, "tolvane.in", "1\n1 2 3\n0\n",
     "Case 1: maximum height = 4\n", "1 1 2 3 x",
     "1:9: case 2: expected a block count, found \"x\""},
    {"tower_explain", TOWER_EXPLAIN_PATH, "tolvane.in", "1\n1 2 3\n0\n",
     "Case 1: maximum height = 4\n"
     "  block 1: base 3 x 2, height 1\n"
     "  block 1: base 2 x 1, height 3\n",
     "1 1 2 3 x", "1:9: case 2: expected a block count, found \"x\""},
    {"counting_out", COUNTING_OUT_PATH, "brindaloo.in", "134\n0\n", "513\n", "8 x",
     "1:3: case 2: expected a ring size, found \"x\"", " [--steps FIRST-LAST] [--list]"},
};

// For INSTANTIATE_TEST_SUITE_P: each test named by its program.
inline std::string program_name(const testing::TestParamInfo<Program>& info) {
    return info.param.name;
}
