// The command line of all three programs, end to end: --help and --version alone, and any other
// arguments, which change nothing but a note on standard error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs.h"
#include "run_program.h"

namespace {

class ArgumentsTest : public testing::TestWithParam<Program> {};

ProgramRun run_with(const Program& program, std::vector<std::string> arguments,
                    InputKind kind = InputKind::file) {
    RunOptions options;
    options.arguments = std::move(arguments);
    options.kind = kind;
    return run_program(program.path, program.input_name, program.batch, options);
}

TEST_P(ArgumentsTest, SaysItsVersion) {
    // Without an input file too: the option reads nothing.
    expect_run(run_with(GetParam(), {"--version"}, InputKind::missing),
               std::string(GetParam().name) + " " + PROJECT_VERSION + "\n", "", 0, "--version");
}

TEST_P(ArgumentsTest, SaysHowToUseIt) {
    const ProgramRun run = run_with(GetParam(), {"--help"}, InputKind::missing);
    const std::string name = GetParam().name;
    EXPECT_EQ(run.out.rfind("Usage: " + name + " [--help | --version]\n", 0), 0u) << run.out;
    for (const std::string& part :
         {std::string("Reads ") + GetParam().input_name + " in the working directory:\n",
          std::string("ln -s myfile.in ") + GetParam().input_name, std::string("Exit status: 0")}) {
        EXPECT_NE(run.out.find(part), std::string::npos) << part;
    }
    // Within 80 columns, and pointing at the manual page last.
    std::size_t start = 0;
    while (start < run.out.size()) {
        const std::size_t end = run.out.find('\n', start);
        ASSERT_NE(end, std::string::npos) << "the last line has no line end";
        EXPECT_LT(end - start, 80u) << run.out.substr(start, end - start);
        start = end + 1;
    }
    const std::string see = "\nSee " + name + "(1).\n";
    ASSERT_GE(run.out.size(), see.size());
    EXPECT_EQ(run.out.substr(run.out.size() - see.size()), see);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

TEST_P(ArgumentsTest, IgnoresOtherArgumentsAndSaysSo) {
    const Program& program = GetParam();
    const ProgramRun plain = run_with(program, {});
    const std::string note = std::string(program.name) +
                             ": arguments ignored: the input is always " + program.input_name +
                             " in the working directory\n";
    const std::vector<std::string> rows[] = {
        {"myfile.in"}, {"--help", "--version"}, {"--version", "x"}, {"-"}, {""}};
    for (const std::vector<std::string>& arguments : rows) {
        const ProgramRun run = run_with(program, arguments);
        expect_run(run, plain.out, note, plain.status, arguments[0]);
    }
    // A failure is still told, after the note.
    const ProgramRun missing = run_with(program, {"myfile.in"}, InputKind::missing);
    EXPECT_EQ(missing.err, note + program.name + ": cannot open " + program.input_name +
                               ": No such file or directory\n");
    EXPECT_EQ(missing.status, 1);
}

INSTANTIATE_TEST_SUITE_P(, ArgumentsTest, testing::ValuesIn(PROGRAMS), program_name);

}  // namespace
