// counting_out on tables of rings, end to end: a table longer than the reader's buffer answered in
// one walk from a file and through a pipe, with and without --steps; the answers of a table's
// head written before its last ring is answered; rings of the same size, however they are spread
// over the file, its faults and its pauses.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "least_step_answers.h"
#include "run_program.h"

namespace {

const std::string PROGRAM = COUNTING_OUT_PATH;

// Under an emulator a table that takes a second here takes minutes.
bool under_emulator() {
    return !std::string(PROGRAM_RUNNER).empty();
}

std::int32_t answer_of(std::int32_t ring_size) {
    return LEAST_STEPS[ring_size - 2];
}

// The rings first..last, each on a line of its own after some blanks, and their answers.
struct Table {
    std::string input;
    std::string output;
};

Table table_of(std::int32_t first, std::int32_t last, const std::string& before = "") {
    Table table;
    for (std::int32_t ring_size = first; ring_size <= last; ++ring_size) {
        table.input += before + std::to_string(ring_size) + "\n";
        table.output += std::to_string(answer_of(ring_size)) + "\n";
    }
    return table;
}

struct Way {
    const char* label;
    InputKind kind;
    bool on_standard_input;
    std::vector<std::string> arguments;
};

// Every ring from 2 to 40,000, padded past the reader's buffer, given as a file, as a named pipe
// whose writer keeps it open and on standard input, searched whole and over every step as a range.
TEST(CountingTables, AnswersATableLongerThanTheBufferInOneRun) {
    if (under_emulator()) GTEST_SKIP() << "too slow under an emulator";
    const Table table = table_of(2, LEAST_STEPS_LAST_RING, "     ");
    ASSERT_GT(table.input.size(), std::size_t{1} << 18);
    const Way ways[] = {
        {"a file", InputKind::file, false, {}},
        {"a named pipe", InputKind::fifo, false, {}},
        {"standard input", InputKind::file, true, {"-"}},
        {"every step as a range", InputKind::file, false, {"--steps", "2-2147483647"}},
    };
    for (const Way& way : ways) {
        RunOptions options;
        options.kind = way.kind;
        options.arguments = way.arguments;
        if (way.on_standard_input) options.standard_input = "brindaloo.in";
        expect_run(run_program(PROGRAM, "brindaloo.in", table.input + "0\n", options), table.output,
                   "", 0, way.label);
    }
}

// A table's small rings close long before its large ones: their answers are written while the
// large rings are still searched, to a file within about a second, and to a terminal at once.
TEST(CountingTables, WritesTheHeadOfATableBeforeItsLastRingIsAnswered) {
    if (under_emulator()) GTEST_SKIP() << "too slow under an emulator";
    // The rings of 1,500,000 and more keep the walk going for minutes after the small ones have
    // closed, however busy the machine: the head must show while the program still runs.
    const Table head = table_of(2, PLAIN_SEARCH_LAST_RING);
    std::string input = head.input;
    for (int ring_size = 1500000; ring_size < 1500012; ++ring_size) {
        input += std::to_string(ring_size) + "\n";
    }
    input += "0\n";
    for (const InputKind kind : {InputKind::file, InputKind::fifo}) {
        RunOptions options;
        options.kind = kind;
        options.stop_on_sight = head.output;
        options.time_limit_seconds = 120;
        const ProgramRun run = run_program(PROGRAM, "brindaloo.in", input, options);
        EXPECT_TRUE(run.stopped_on_sight) << (kind == InputKind::file ? "a file" : "a pipe");
        EXPECT_EQ(run.out.substr(0, head.output.size()), head.output)
            << (kind == InputKind::file ? "a file" : "a pipe");
    }
    RunOptions options;
    options.stdout_terminal = true;
    for (const char c : head.output)
        options.stop_on_sight += c == '\n' ? std::string("\r\n") : std::string(1, c);
    options.time_limit_seconds = 120;
    const ProgramRun run = run_program(PROGRAM, "brindaloo.in", input, options);
    EXPECT_TRUE(run.stopped_on_sight) << run.out;
}

// While a table's rings are walked together, the progress line on a terminal says how far the
// steps have come, how many rings are open and the largest of them; it is erased when a signal
// ends the run.
TEST(CountingTables, ShowWhereTheWalkIsOnATerminal) {
    if (under_emulator()) GTEST_SKIP() << "too slow under an emulator";
    std::string input;
    for (int ring_size = 300000; ring_size < 300012; ++ring_size) {
        input += std::to_string(ring_size) + "\n";
    }
    RunOptions options;
    options.stderr_terminal = true;
    options.environment = {"TERM=xterm"};
    options.signal_on_sight = " rings open, the largest 300011";
    options.signal = SIGTERM;
    const ProgramRun run = run_program(PROGRAM, "brindaloo.in", input + "0\n", options);
    EXPECT_EQ(run.signal, SIGTERM) << run.err;
    EXPECT_EQ(run.err.rfind("\rcounting_out: steps to ", 0), 0u) << run.err;
    // Some of the rings have closed by the time the line is first shown.
    const std::size_t tried = run.err.find(" tried, ");
    const std::size_t open = run.err.find(" rings open, the largest 300011");
    ASSERT_NE(open, std::string::npos) << run.err;
    EXPECT_LT(tried, open) << run.err;
    EXPECT_EQ(run.err.find_first_not_of("0123456789", tried + 8), open) << run.err;
    EXPECT_EQ(run.err.substr(run.err.size() - 4), "\r\033[K") << run.err;
}

struct Repeated {
    const char* label;
    std::vector<std::int32_t> rings;
};

// Rings of the same size, among others and on their own, in any order: each gets its answer, in
// file order.
TEST(CountingTables, AnswersEveryCopyOfARingSize) {
    const Repeated rows[] = {
        {"copies alone", {134, 134, 134, 134}},
        {"copies among distinct sizes", {2999, 5, 2999, 17, 400, 5, 2999}},
        {"copies on both sides of the 16-bit walk's largest ring",
         {32761, 32760, 32761, 1000, 32760, 2, 32761}},
    };
    // The sieve closes the small rings and leaves the copies of the large one to its own search,
    // from where the walk stopped.
    Repeated handed_over = {"copies that the walk hands over", {}};
    for (std::int32_t ring_size = 2; ring_size <= 300; ++ring_size) {
        handed_over.rings.push_back(ring_size);
        if (ring_size % 100 == 0) handed_over.rings.push_back(20000);
    }
    std::vector<Repeated> all(std::begin(rows), std::end(rows));
    all.push_back(handed_over);
    for (const Repeated& row : all) {
        std::string input;
        std::string output;
        for (const std::int32_t ring_size : row.rings) {
            input += std::to_string(ring_size) + " ";
            output += std::to_string(answer_of(ring_size)) + "\n";
        }
        expect_run(run_on(PROGRAM, "brindaloo.in", input + "0\n"), output, "", 0, row.label);
    }
}

TEST(CountingTables, AnswersTheCopiesBeforeAFault) {
    expect_run(run_on(PROGRAM, "brindaloo.in", "1000 1000\n1000 x 1000 0\n"), "3248\n3248\n3248\n",
               "counting_out: brindaloo.in:2:6: case 4: expected a ring size, found \"x\"\n", 1,
               "a word among copies");
    expect_run(run_on(PROGRAM, "brindaloo.in", "1000 1000 1 1000 0\n"), "3248\n3248\n",
               "counting_out: brindaloo.in:1:11: case 3: a ring of 1 has no element 2\n", 1,
               "a ring of 1 among copies");
}

// A writer that sends copies of a ring, waits for their answers and sends more.
TEST(CountingTables, AnswersCopiesBeforeAndAfterAPause) {
    const std::vector<std::string> pieces = {"1000 1000\n", "1000 999\n1000", " 0\n"};
    const std::vector<std::string> replies = {"3248\n3248\n", "3248\n1104\n", "3248\n"};
    const ProgramRun run = run_dialogue(PROGRAM, "brindaloo.in", pieces, replies, 20);
    EXPECT_FALSE(run.timed_out) << "counting_out waited for input before answering";
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

}  // namespace
