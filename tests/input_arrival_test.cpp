// All three programs end to end on input that arrives slowly or fails part way: a named pipe
// whose writer keeps it open after the terminating 0, one that the tower programs must answer
// case by case on a terminal, and a read of the input file made to fail
// (with strace's fault injection) after some of it has arrived.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "programs.h"
#include "run_program.h"

namespace {

class InputArrivalTest : public testing::TestWithParam<Program> {};

TEST_P(InputArrivalTest, EndsAtTheTerminatingZeroWhileTheWriterKeepsThePipeOpen) {
    RunOptions options;
    options.kind = InputKind::fifo;
    options.time_limit_seconds = 20;
    const ProgramRun run =
        run_program(GetParam().path, GetParam().input_name, GetParam().batch, options);
    EXPECT_FALSE(run.timed_out) << "the program waited for the writer to close the pipe";
    expect_run(run, GetParam().answers, "", 0, "a pipe kept open");
}

// An input of about size bytes for the program: many short cases, and the offset just past the
// last digit of each case, so that a test can tell which cases lie wholly in a prefix.
struct Batch {
    std::string text;
    std::vector<std::size_t> case_ends;
};

Batch big_batch(const Program& program, std::size_t size) {
    std::mt19937 rng(21);
    Batch batch;
    std::ostringstream text;
    const bool towers = std::string(program.input_name) == "tolvane.in";
    while (static_cast<std::size_t>(text.tellp()) < size) {
        if (towers) {
            const int count = 1 + static_cast<int>(rng() % 4);
            text << count;
            for (int i = 0; i < count; ++i) {
                text << '\n'
                     << 1 + rng() % 100000 << ' ' << 1 + rng() % 100000 << ' '
                     << 1 + rng() % 100000;
            }
        } else {
            text << 2 + rng() % 60;
        }
        batch.case_ends.push_back(static_cast<std::size_t>(text.tellp()));
        text << '\n';
    }
    text << "0\n";
    batch.text = text.str();
    return batch;
}

// strace runs the program with leak checking off: the leak checker of a sanitizer build cannot
// run under ptrace, and would fail the run.
const char* const NO_LEAK_CHECK = "ASAN_OPTIONS=detect_leaks=0";

// The strace command that makes read number when of the program's fail with EIO.
std::vector<std::string> failing_read(int when) {
    return {STRACE_PATH,  "-E",        NO_LEAK_CHECK,
            "-o",         "/dev/null", "-e",
            "trace=read", "-e",        "inject=read:error=EIO:when=" + std::to_string(when)};
}

// Runs the program on input under strace and returns which of all its reads (counted from 1) is
// the second read of the input file, or would be if it made one; 0 when strace cannot trace here.
int second_input_read(const Program& program, const std::string& input) {
    RunOptions options;
    options.wrapper = {STRACE_PATH, "-E", NO_LEAK_CHECK, "-o", "trace", "-e", "trace=openat,read"};
    options.keep = "trace";
    const ProgramRun run = run_program(program.path, program.input_name, input, options);
    std::istringstream trace(run.kept);
    std::string line;
    std::string input_read;  // how a read of the input file starts, once it is open
    int reads = 0;
    int input_reads = 0;
    while (std::getline(trace, line)) {
        if (line.rfind("openat(", 0) == 0 &&
            line.find('"' + std::string(program.input_name) + '"') != std::string::npos) {
            input_read = "read(" + line.substr(line.rfind("= ") + 2) + ", ";
        } else if (line.rfind("read(", 0) == 0) {
            ++reads;
            if (!input_read.empty() && line.rfind(input_read, 0) == 0 && ++input_reads == 2) {
                return reads;
            }
        }
    }
    return input_read.empty() ? 0 : reads + 1;
}

TEST_P(InputArrivalTest, AnswersEveryCaseThatArrivedWholeBeforeAFailedRead) {
    const Program& program = GetParam();
    if (std::string(STRACE_PATH).empty()) GTEST_SKIP() << "no strace in this build";
    // The whole short batch arrives in the first read: the second, which fails, is never made.
    const int when_short = second_input_read(program, program.batch);
    if (when_short == 0) GTEST_SKIP() << "strace cannot trace here";
    RunOptions short_options;
    short_options.wrapper = failing_read(when_short);
    expect_run(run_program(program.path, program.input_name, program.batch, short_options),
               program.answers, "", 0, "a batch that arrived before the failed read");

    // A file of about 1 MB whose second read fails: the reader fills 2^18 bytes a read.
    const Batch batch = big_batch(program, 1000000);
    const ProgramRun whole = run_program(program.path, program.input_name, batch.text);
    ASSERT_EQ(whole.status, 0);
    RunOptions options;
    options.wrapper = failing_read(second_input_read(program, batch.text));
    const ProgramRun cut = run_program(program.path, program.input_name, batch.text, options);
    // A case is whole in the first 2^18 bytes when the byte after its last digit is too.
    std::size_t whole_cases = 0;
    while (batch.case_ends[whole_cases] < (std::size_t{1} << 18)) ++whole_cases;
    // A case's lines are its answer line and the indented lines that follow it.
    std::size_t lines_end = 0;
    for (std::size_t i = 0; i < whole_cases; ++i) {
        do {
            lines_end = whole.out.find('\n', lines_end) + 1;
        } while (whole.out.compare(lines_end, 2, "  ") == 0);
    }
    EXPECT_EQ(cut.out, whole.out.substr(0, lines_end));
    EXPECT_EQ(cut.err, std::string(program.name) + ": cannot read " + program.input_name +
                           ": Input/output error\n");
    EXPECT_EQ(cut.status, 1);
}

TEST(TowerInputArrival, AnswersEachCaseBeforeTheNextArrives) {
    // The writer of the pipe sends each case only once the answer of the one before has reached
    // the terminal: a program that waited for more input before answering would never finish.
    // Each reply awaited is the start of a case's first line, which every tower program prints.
    const std::vector<std::string> pieces = {"1\n1 2 3\n", "2\n4 4 4\n4 4 4\n",
                                             "3 3 3 3 2 2 2 1 1 1\n", "-1 ", "1 10 20 30\n0\n"};
    const std::vector<std::string> replies = {
        "Case 1: ", "Case 2: ", "Case 3: ", "Case 4: ", "Case 5: "};
    // The pipe as the fixed file and as standard input ("-").
    for (const Program& program : PROGRAMS) {
        if (std::string(program.input_name) != "tolvane.in") continue;
        for (const bool on_standard_input : {false, true}) {
            const std::string label =
                std::string(program.name) + (on_standard_input ? " -" : " (the fixed file)");
            const ProgramRun run = run_dialogue(program.path, program.input_name, pieces, replies,
                                                20, on_standard_input);
            EXPECT_FALSE(run.timed_out) << label << " waited for input before answering";
            EXPECT_EQ(run.err, "") << label;
            EXPECT_EQ(run.status, 0) << label;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, InputArrivalTest, testing::ValuesIn(PROGRAMS), program_name);

}  // namespace
