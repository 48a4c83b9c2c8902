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
    const char* one_case;  // an input with one case and its terminating 0
};

void PrintTo(const Program& program, std::ostream* out) {
    *out << program.name;
}

const Program PROGRAMS[] = {
    {"tower_closure", TOWER_CLOSURE_PATH, "tolvane.in", "1 1 2 3 0"},
    {"tower_sorted", TOWER_SORTED_PATH, "tolvane.in", "1 1 2 3 0"},
    {"counting_out", COUNTING_OUT_PATH, "brindaloo.in", "8 0"},
};

struct Refusal {
    const char* label;
    InputKind kind;
    const char* stdout_path;  // nullptr: a file in the run's folder
    std::string error;        // standard error after "<program>: ", with %s for the input's name
};

class SharedRefusalTest : public testing::TestWithParam<Program> {};

TEST_P(SharedRefusalTest, RefusesWhatNoProgramCanWorkWith) {
    const Program& program = GetParam();
    const std::string name = program.input_name;
    const Refusal rows[] = {
        {"a missing input file", InputKind::missing, nullptr,
         "cannot open " + name + ": No such file or directory\n"},
        {"a folder in place of the input file", InputKind::folder, nullptr,
         "cannot read " + name + ": Is a directory\n"},
        {"standard output that cannot be written", InputKind::file, "/dev/full",
         "cannot write standard output: No space left on device\n"},
    };
    for (const Refusal& row : rows) {
        const ProgramRun run =
            run_program(program.path, name, program.one_case, row.kind, row.stdout_path);
        EXPECT_EQ(run.err, std::string(program.name) + ": " + row.error) << row.label;
        EXPECT_EQ(run.status, 1) << row.label;
    }
}

INSTANTIATE_TEST_SUITE_P(, SharedRefusalTest, testing::ValuesIn(PROGRAMS),
                         [](const testing::TestParamInfo<Program>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
