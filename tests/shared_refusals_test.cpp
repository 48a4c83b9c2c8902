// What all three programs refuse alike, run end to end: an input file that is missing or cannot be
// read, and standard output that cannot be written. One table, run against each program.
#include <gtest/gtest.h>

#include <string>

#include "programs.h"
#include "run_program.h"

namespace {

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
        {"standard output that cannot be written", InputKind::file, "/dev/full", program.batch,
         "cannot write standard output: No space left on device\n"},
        {"a bad input and standard output that cannot be written: the input's message alone",
         InputKind::file, "/dev/full", program.bad_batch, name + ":" + program.bad_message + "\n"},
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

INSTANTIATE_TEST_SUITE_P(, SharedRefusalTest, testing::ValuesIn(PROGRAMS), program_name);

}  // namespace
