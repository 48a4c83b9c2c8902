// What all three programs refuse alike, run end to end: an input file that is missing or cannot be
// read, and standard output that cannot be written. One table, run against each program.
#include <gtest/gtest.h>

#include <string>

#include "run_program.h"

namespace {

struct Program {
    const char* name;
    const char* path;
    const char* input_name;
    const char* one_case;     // an input with one case and its terminating 0
    const char* bad_case;     // an input with one case and then a word
    const char* bad_message;  // the message for bad_case, after "<program>: <input>: "
};

void PrintTo(const Program& program, std::ostream* out) {
    *out << program.name;
}

const Program PROGRAMS[] = {
    {"tower_closure", TOWER_CLOSURE_PATH, "tolvane.in", "1 1 2 3 0", "1 1 2 3 x",
     "case 2: expected a block count, found \"x\""},
    {"tower_sorted", TOWER_SORTED_PATH, "tolvane.in", "1 1 2 3 0", "1 1 2 3 x",
     "case 2: expected a block count, found \"x\""},
    {"counting_out", COUNTING_OUT_PATH, "brindaloo.in", "8 0", "8 x",
     "case 2: expected a ring size, found \"x\""},
};

struct Refusal {
    const char* label;
    InputKind kind;
    const char* stdout_path;  // nullptr: a file in the run's folder
    std::string input;
    std::string error;  // standard error after "<program>: "
};

class SharedRefusalTest : public testing::TestWithParam<Program> {};

TEST_P(SharedRefusalTest, RefusesWhatNoProgramCanWorkWith) {
    const Program& program = GetParam();
    const std::string name = program.input_name;
    const Refusal rows[] = {
        {"a missing input file", InputKind::missing, nullptr, "",
         "cannot open " + name + ": No such file or directory\n"},
        {"a folder in place of the input file", InputKind::folder, nullptr, "",
         "cannot read " + name + ": Is a directory\n"},
        {"standard output that cannot be written", InputKind::file, "/dev/full", program.one_case,
         "cannot write standard output: No space left on device\n"},
        {"a bad input and standard output that cannot be written: the input's message alone",
         InputKind::file, "/dev/full", program.bad_case, name + ": " + program.bad_message + "\n"},
    };
    for (const Refusal& row : rows) {
        RunOptions options;
        options.kind = row.kind;
        options.stdout_path = row.stdout_path;
        const ProgramRun run = run_program(program.path, name, row.input, options);
        EXPECT_EQ(run.err, std::string(program.name) + ": " + row.error) << row.label;
        EXPECT_EQ(run.status, 1) << row.label;
    }
}

INSTANTIATE_TEST_SUITE_P(, SharedRefusalTest, testing::ValuesIn(PROGRAMS),
                         [](const testing::TestParamInfo<Program>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
