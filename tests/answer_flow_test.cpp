// How the answers reach standard output, end to end: on a terminal each one as its case is done;
// elsewhere in large pieces, but none held back much more than a second, nor while the input
// keeps the program waiting; and through the faults a careful writer rides out.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "number_reader.h"
#include "programs.h"
#include "run_program.h"

namespace {

// A run that answers its first case at once and then works or waits for minutes.
struct Held {
    const char* name;  // the row's name in the test's name
    const char* label;
    const char* path;
    const char* input_name;
    InputKind kind;
    std::string input;
    std::string answers;  // what the first cases give, with "\n" for line ends
};

const Held HELD[] = {
    {"RingThenALongRing", "a small ring, then one that takes minutes", COUNTING_OUT_PATH,
     "brindaloo.in", InputKind::file, "134 134 134 1000000 0", "513\n513\n513\n"},
    {"CasesThenAWait", "cases, then an input that waits", TOWER_CLOSURE_PATH, "tolvane.in",
     InputKind::fifo, "1 1 2 3\n1 4 5 6\n",
     "Case 1: maximum height = 4\nCase 2: maximum height = 10\n"},
    {"RingsThenAWait", "rings, then an input that waits", COUNTING_OUT_PATH, "brindaloo.in",
     InputKind::fifo, "8 134\n", "11\n513\n"},
};

std::string with_terminal_line_ends(const std::string& text) {
    std::string out;
    for (const char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

TEST(AnswerFlow, ReachesATerminalAsEachCaseIsDone) {
    for (const Held& row : HELD) {
        RunOptions options;
        options.kind = row.kind;
        options.stdout_terminal = true;
        options.stop_on_sight = with_terminal_line_ends(row.answers);
        options.time_limit_seconds = 60;
        const ProgramRun run = run_program(row.path, row.input_name, row.input, options);
        EXPECT_TRUE(run.stopped_on_sight) << row.label << ": " << run.out;
        EXPECT_EQ(run.err, "") << row.label;
    }
}

// Under an emulator a second of work takes minutes: what depends on the clock is left to the
// native builds there.
bool under_emulator() {
    return !std::string(PROGRAM_RUNNER).empty();
}

void PrintTo(const Held& row, std::ostream* out) {
    *out << row.label;
}

class KilledRun : public testing::TestWithParam<Held> {};

TEST_P(KilledRun, KeepsAllButItsLastSecond) {
    const Held& row = GetParam();
    if (under_emulator() && row.kind == InputKind::file)
        GTEST_SKIP() << "too slow under an emulator";
    RunOptions options;
    options.kind = row.kind;
    options.time_limit_seconds = 3;
    const ProgramRun run = run_program(row.path, row.input_name, row.input, options);
    EXPECT_TRUE(run.timed_out);
    EXPECT_EQ(run.out, row.answers);
}

INSTANTIATE_TEST_SUITE_P(, KilledRun, testing::ValuesIn(HELD),
                         [](const testing::TestParamInfo<Held>& info) {
                             return std::string(info.param.name);
                         });

TEST(AnswerFlow, AKilledRunOfCasesAtCapacityKeepsAllButItsLastSecond) {
    if (under_emulator()) GTEST_SKIP() << "too slow under an emulator";
    // Cases at capacity one after another: killed after a few seconds, the output holds whole
    // reports, the answers of all but about the last second.
    std::string one_case = "332\n";
    for (int side = 1; side <= 332; ++side) {
        const std::string s = std::to_string(side);
        one_case += s + " " + s + " " + s + "\n";
    }
    std::string input;
    for (int i = 0; i < 3000; ++i) input += one_case;
    RunOptions options;
    options.time_limit_seconds = 3;
    const ProgramRun run = run_program(TOWER_CLOSURE_PATH, "tolvane.in", input, options);
    EXPECT_TRUE(run.timed_out);
    ASSERT_FALSE(run.out.empty());
    std::string expected;
    for (int i = 1; expected.size() < run.out.size(); ++i) {
        expected += "Case " + std::to_string(i) + ": maximum height = 55278\n";
    }
    EXPECT_EQ(run.out, expected);
}

// A file with a long stretch between two cases that holds no work: white space, or the leading
// zeros of a number.
struct LongStretch {
    const char* name;
    const char* path;
    const char* input_name;
    const char* before;  // the first case
    char filler;
    const char* after;  // the rest, to the terminating 0
    const char* first_answer;
    const char* second_answer;
};

void PrintTo(const LongStretch& row, std::ostream* out) {
    *out << row.name;
}

const LongStretch LONG_STRETCHES[] = {
    {"WhiteSpaceBetweenTowerCases", TOWER_CLOSURE_PATH, "tolvane.in", "1 1 1 1\n", ' ',
     "\n1 2 3 4\n0\n", "Case 1: maximum height = 1\n", "Case 2: maximum height = 6\n"},
    {"LeadingZerosOfADimension", TOWER_SORTED_PATH, "tolvane.in", "1 1 1 1\n1 2 3 ", '0', "4\n0\n",
     "Case 1: maximum height = 1\n", "Case 2: maximum height = 6\n"},
    {"WhiteSpaceBetweenRings", COUNTING_OUT_PATH, "brindaloo.in", "5\n", ' ', "\n6 0\n", "2\n",
     "4\n"},
};

class LongStretchTest : public testing::TestWithParam<LongStretch> {};

TEST_P(LongStretchTest, HoldsNoAnswerBackWhileTheReaderCrossesIt) {
    if (std::string(STRACE_PATH).empty()) GTEST_SKIP() << "no strace in this build";
    // A file never makes the reader wait, however long the stretch: strace draws out each read
    // of it (a quarter of a second, ten reads of the reader's buffer), and the first answer must
    // come out on its own, while the stretch is crossed, before the second.
    const LongStretch& row = GetParam();
    const std::string input =
        row.before + std::string(10 * READ_BUFFER_SIZE, row.filler) + row.after;
    RunOptions options;
    options.stdout_pipe = true;
    options.wrapper = {STRACE_PATH,
                       "-E",
                       "ASAN_OPTIONS=detect_leaks=0",
                       "-o",
                       "/dev/null",
                       "-P",
                       row.input_name,
                       "-e",
                       "trace=read",
                       "-e",
                       "inject=read:delay_exit=250ms"};
    const ProgramRun run = run_program(row.path, row.input_name, input, options);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, std::string(row.first_answer) + row.second_answer);
    ASSERT_FALSE(run.out_pieces.empty());
    EXPECT_EQ(run.out_pieces[0], row.first_answer);
}

INSTANTIATE_TEST_SUITE_P(, LongStretchTest, testing::ValuesIn(LONG_STRETCHES),
                         [](const testing::TestParamInfo<LongStretch>& info) {
                             return std::string(info.param.name);
                         });

class OutputFaultTest : public testing::TestWithParam<Program> {};

TEST_P(OutputFaultTest, WaitsForANonBlockingOutputThatIsReadSlowly) {
    // More than a pipe holds, to a pipe marked non-blocking whose reader starts late.
    const Program& program = GetParam();
    std::string input;
    for (int i = 0; i < 20000; ++i) {
        input += program.batch;
        input.resize(input.size() - 2);  // each batch without its terminating "0\n"
    }
    input += "0\n";
    const ProgramRun to_file = run_program(program.path, program.input_name, input);
    ASSERT_GT(to_file.out.size(), std::size_t{1} << 16);
    RunOptions options;
    options.stdout_slow_nonblocking_pipe = true;
    expect_run(run_program(program.path, program.input_name, input, options), to_file.out, "", 0,
               "a slow non-blocking pipe");
}

TEST_P(OutputFaultTest, RetriesAWriteInterruptedByASignal) {
    if (std::string(STRACE_PATH).empty()) GTEST_SKIP() << "no strace in this build";
    const Program& program = GetParam();
    RunOptions options;
    // Leak checking off: the leak checker of a sanitizer build cannot run under ptrace.
    options.wrapper = {STRACE_PATH,   "-E",        "ASAN_OPTIONS=detect_leaks=0",
                       "-o",          "/dev/null", "-e",
                       "trace=write", "-e",        "inject=write:error=EINTR:when=1"};
    expect_run(run_program(program.path, program.input_name, program.batch, options),
               program.answers, "", 0, "the answers");
    options.arguments = {"--version"};
    expect_run(run_program(program.path, program.input_name, program.batch, options),
               std::string(program.name) + " " + PROJECT_VERSION + "\n", "", 0, "--version");
}

TEST_P(OutputFaultTest, SaysWhenHelpOrVersionCannotBeWritten) {
    const Program& program = GetParam();
    for (const char* option : {"--help", "--version"}) {
        RunOptions options;
        options.arguments = {option};
        options.stdout_path = "/dev/full";
        const ProgramRun run = run_program(program.path, program.input_name, "", options);
        EXPECT_EQ(run.err, std::string(program.name) +
                               ": cannot write standard output: No space left on device\n")
            << option;
        EXPECT_EQ(run.status, 1) << option;
    }
}

INSTANTIATE_TEST_SUITE_P(, OutputFaultTest, testing::ValuesIn(PROGRAMS), program_name);

}  // namespace
