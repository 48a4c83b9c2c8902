// The command line of all four programs, end to end: --help and --version alone, an input file
// named as the one argument, "-" for standard input, the fixed name without an argument, and the
// command lines that are refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs.h"
#include "run_program.h"

namespace {

// Carries no state of its own: each test takes its program from GetParam, so it runs once for each
// entry of PROGRAMS.
class ArgumentsTest : public testing::TestWithParam<Program> {};

ProgramRun run_with(const Program& program, std::vector<std::string> arguments,
                    RunOptions options = {}) {
    options.arguments = std::move(arguments);
    return run_program(program.path, program.input_name, program.batch, options);
}

RunOptions without_input() {
    RunOptions options;
    options.kind = InputKind::missing;
    return options;
}

// The usage lines a refusal ends with.
std::string synopsis(const Program& program) {
    const std::string name = program.name;
    return "Usage: " + name + program.options + " [FILE]\n       " + name + " --help | --version\n";
}

TEST_P(ArgumentsTest, SaysItsVersion) {
    // Without an input file too: the option reads nothing.
    expect_run(run_with(GetParam(), {"--version"}, without_input()),
               std::string(GetParam().name) + " " + PROJECT_VERSION + "\n", "", 0, "--version");
}

TEST_P(ArgumentsTest, SaysHowToUseIt) {
    const ProgramRun run = run_with(GetParam(), {"--help"}, without_input());
    const std::string name = GetParam().name;
    EXPECT_EQ(run.out.rfind(synopsis(GetParam()), 0), 0u) << run.out;
    for (const std::string& part :
         {std::string("Reads FILE, standard input when FILE is -, or without FILE ") +
              GetParam().input_name + " in the\nworking directory:\n",
          std::string("Exit status: 0"), std::string("; 2 when\nthe command line is refused.")}) {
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

TEST_P(ArgumentsTest, ReadsTheFileItNames) {
    const Program& program = GetParam();
    // The fixed file, present with other numbers, is not read.
    RunOptions options;
    options.files = {{"data/monday.in", program.batch}};
    options.arguments = {"data/monday.in"};
    expect_run(run_program(program.path, program.input_name, "1 x", options), program.answers, "",
               0, "data/monday.in");
    // A name that starts with a dash, after "--".
    options.files = {{"-x.in", program.batch}};
    expect_run(run_with(program, {"--", "-x.in"}, options), program.answers, "", 0, "-- -x.in");
    // Without an argument, the fixed file.
    expect_run(run_with(program, {}), program.answers, "", 0, "no argument");
}

TEST_P(ArgumentsTest, ReadsStandardInputForADash) {
    const Program& program = GetParam();
    // From a file and from a pipe whose writer keeps it open after the batch.
    for (const InputKind kind : {InputKind::file, InputKind::fifo}) {
        RunOptions options;
        options.kind = kind;
        options.standard_input = program.input_name;
        expect_run(run_with(program, {"-"}, options), program.answers, "", 0,
                   kind == InputKind::file ? "a file" : "a pipe");
    }
}

TEST_P(ArgumentsTest, NamesTheInputAsGivenInItsMessages) {
    const Program& program = GetParam();
    const std::string name = program.name;
    const std::string bad = std::string(program.bad_message) + "\n";
    struct Row {
        const char* label;
        std::vector<std::string> arguments;
        RunOptions options;
        std::string err;
    };
    RunOptions bad_file;
    bad_file.kind = InputKind::missing;
    bad_file.files = {{"data/monday.in", program.bad_batch}};
    RunOptions bad_input;
    bad_input.files = {{"bad.in", program.bad_batch}};
    bad_input.standard_input = "bad.in";
    RunOptions folder = without_input();
    folder.files = {{"data/.keep", ""}};
    const Row rows[] = {
        {"a fault", {"data/monday.in"}, bad_file, name + ": data/monday.in:" + bad},
        {"a fault on standard input", {"-"}, bad_input, name + ": (standard input):" + bad},
        {"a missing file",
         {"data/tuesday.in"},
         bad_file,
         name + ": cannot open data/tuesday.in: No such file or directory\n"},
        {"a folder", {"data"}, folder, name + ": cannot read data: Is a directory\n"},
    };
    for (const Row& row : rows) {
        const ProgramRun run = run_with(program, row.arguments, row.options);
        EXPECT_EQ(run.err, row.err) << row.label;
        EXPECT_EQ(run.status, 1) << row.label;
    }
}

TEST_P(ArgumentsTest, RefusesOtherCommandLines) {
    const Program& program = GetParam();
    const std::string name = program.name;
    struct Row {
        std::vector<std::string> arguments;
        std::string why;
    };
    const Row rows[] = {
        {{"a.in", "b.in"}, "one input file at most; \"b.in\" is another"},
        {{"-", "-"}, "one input file at most; \"-\" is another"},
        {{"--lines"}, "unknown option \"--lines\""},
        {{"-h"}, "unknown option \"-h\""},
        {{"a.in", "--help"}, "--help takes no other argument"},
        {{"--help", "--version"}, "--help takes no other argument"},
        {{"--version", "a.in"}, "--version takes no other argument"},
    };
    for (const Row& row : rows) {
        expect_run(run_with(program, row.arguments), "",
                   name + ": " + row.why + "\n" + synopsis(program), 2,
                   row.arguments[0] + " " + row.arguments[1 % row.arguments.size()]);
    }
}

INSTANTIATE_TEST_SUITE_P(, ArgumentsTest, testing::ValuesIn(PROGRAMS), program_name);

}  // namespace
