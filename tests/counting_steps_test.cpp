// counting_out --steps end to end: the least step of each ring within a range of steps, "none"
// where the range has no step that leaves element 2 last, the refusals of counting_out's input
// and of a bad range.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "counting_solver.h"
#include "run_program.h"

namespace {

ProgramRun run_steps(const std::vector<std::string>& arguments, const std::string& input,
                     RunOptions options = {}) {
    options.arguments = arguments;
    return run_program(COUNTING_OUT_PATH, "brindaloo.in", input, options);
}

// The line of one ring: the least step from first to last that leaves element 2 last, tried one
// by one, or "none".
std::string plain_line(std::int32_t ring_size, std::int32_t first, std::int32_t last) {
    for (std::int32_t step = first; step <= last; ++step) {
        if (second_is_last(ring_size, step)) return std::to_string(step) + "\n";
    }
    return "none\n";
}

TEST(CountingSteps, AnswersEachRingWithinTheRange) {
    struct Row {
        const char* label;
        std::vector<std::string> arguments;
        std::string input;
        std::string output;
    };
    const Row rows[] = {
        {"the answer alone", {"--steps", "513-513"}, "134 0", "513\n"},
        {"a range that ends just before the answer", {"--steps", "2-512"}, "134 0", "none\n"},
        {"a range that starts at the answer", {"--steps=513-2147483647"}, "134 0", "513\n"},
        {"every ring of the file in the same range",
         {"--steps", "2-20"},
         "4 6 8 12 20 0",
         "5\n4\n11\n16\nnone\n"},
        {"rings of 0 or less take the first step",
         {"--steps", "7-9"},
         "-5 -2147483648 0",
         "7\n7\n"},
        {"every step is the whole search", {"--steps", "2-2147483647"}, "35 0", "75\n"},
        {"an empty batch", {"--steps", "2-3"}, "", ""},
        {"a named file after the range", {"--steps", "2-600", "-"}, "", "513\n"},
    };
    for (const Row& row : rows) {
        RunOptions options;
        // The last row reads standard input, from a file that holds the ring.
        options.files = {{"rings.in", "134 0"}};
        options.standard_input = "rings.in";
        expect_run(run_steps(row.arguments, row.input, options), row.output, "", 0, row.label);
    }
}

TEST(CountingSteps, AgreesWithThePlainTestOnRandomRanges) {
    std::mt19937 random(24);
    std::uniform_int_distribution<std::int32_t> ring(2, 400);
    std::uniform_int_distribution<std::int32_t> start(2, 900);
    std::uniform_int_distribution<std::int32_t> width(1, 300);
    for (int run = 0; run < 12; ++run) {
        const std::int32_t first = start(random);
        const std::int32_t last = first + width(random) - 1;
        std::string input;
        std::string output;
        for (int i = 0; i < 40; ++i) {
            const std::int32_t ring_size = ring(random);
            input += std::to_string(ring_size) + "\n";
            output += plain_line(ring_size, first, last);
        }
        const std::string range = std::to_string(first) + "-" + std::to_string(last);
        expect_run(run_steps({"--steps", range}, input + "0\n"), output, "", 0, range);
    }
}

TEST(CountingSteps, RefusesWhatCountingOutRefuses) {
    struct Row {
        const char* label;
        std::string input;
        std::string output;
        std::string error;
    };
    const Row rows[] = {
        {"a ring of 1", "8 1 0", "11\n", "1:3: case 2: a ring of 1 has no element 2"},
        {"a word", "8\nabc\n0\n", "11\n", "2:1: case 2: expected a ring size, found \"abc\""},
        {"no terminating 0", "8 400", "11\nnone\n",
         "1:6: input ends after case 2 without the terminating 0"},
    };
    for (const Row& row : rows) {
        expect_run(run_steps({"--steps", "2-100"}, row.input), row.output,
                   "counting_out: brindaloo.in:" + row.error + "\n", 1, row.label);
    }
}

TEST(CountingSteps, RefusesABadRange) {
    const std::string usage =
        "Usage: counting_out [--steps FIRST-LAST] [--list] [FILE]\n"
        "       counting_out --help | --version\n";
    const std::string takes =
        "counting_out: --steps takes FIRST-LAST, two steps with 2 <= FIRST <= LAST <= "
        "2147483647; found ";
    for (const char* range : {"1-5", "5-4", "0-0", "2-2147483648", "99999999999-2", "2", "2-", "-5",
                              "a-b", "+2-5", "2-5 ", "2--5", ""}) {
        expect_run(run_steps({"--steps", range}, "134 0"), "",
                   takes + "\"" + range + "\"\n" + usage, 2, range);
    }
    expect_run(run_steps({"--steps"}, "134 0"), "", takes + "nothing\n" + usage, 2, "no range");
    expect_run(run_steps({"--steps", "2-5", "--steps=6-7"}, "134 0"), "",
               "counting_out: --steps is given twice\n" + usage, 2, "twice");
    // After "--" it is a file name.
    expect_run(run_steps({"--", "--steps"}, "134 0"), "",
               "counting_out: cannot open --steps: No such file or directory\n", 1, "a file");
}

TEST(CountingSteps, ShowsItsProgressOnATerminal) {
    if (!std::string(PROGRAM_RUNNER).empty()) GTEST_SKIP() << "too slow under an emulator";
    // A range that lasts more than a second on every path (as the progress line's own test).
    RunOptions options;
    options.stderr_terminal = true;
    options.environment = {"TERM=xterm"};
    const ProgramRun run = run_steps({"--steps", "2-574387"}, "300009 0", options);
    EXPECT_EQ(run.out, "574387\n");
    EXPECT_EQ(run.status, 0);
    // The figure that moves first, as in the whole search's line.
    EXPECT_EQ(run.err.rfind("\rcounting_out: steps to ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(" tried, ring 300009"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.substr(run.err.size() - 4), "\r\033[K") << run.err;
}

}  // namespace
