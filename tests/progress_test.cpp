// The progress line, end to end: with standard error a terminal, a run of more than a second shows
// where it is and erases the line before the answers reach the end and before a message. (With
// standard error a file, every other end-to-end test checks that nothing is written there.)
#include <gtest/gtest.h>

#include <string>

#include "run_program.h"

namespace {

const std::string ERASE = "\r\033[K";

// Runs the program with standard error a terminal; skipped under an emulator, where a run of a
// second here takes minutes.
ProgramRun run_on_terminal(const char* program, const char* input_name, const std::string& input) {
    RunOptions options;
    options.stderr_terminal = true;
    return run_program(program, input_name, input, options);
}

bool under_emulator() {
    return !std::string(PROGRAM_RUNNER).empty();
}

// count cases of the cubes with sides 1 to 332: each rests on every larger one.
std::string cube_cases(int count) {
    std::string one_case = "332\n";
    for (int side = 1; side <= 332; ++side) {
        const std::string s = std::to_string(side);
        one_case += s + " " + s + " " + s + "\n";
    }
    std::string text;
    for (int i = 0; i < count; ++i) text += one_case;
    return text;
}

TEST(ProgressLine, ShowsTheRingAndTheStepsTriedThenTheAnswer) {
    if (under_emulator()) GTEST_SKIP() << "too slow under an emulator";
    // A ring of 100,000 takes more than a second.
    const ProgramRun run = run_on_terminal(COUNTING_OUT_PATH, "brindaloo.in", "100000 0");
    EXPECT_EQ(run.out, "243743\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err.rfind("\rcounting_out: ring 100000: steps up to ", 0), 0u) << run.err;
    EXPECT_EQ(run.err.substr(run.err.size() - ERASE.size()), ERASE) << run.err;
}

TEST(ProgressLine, ShowsTheCaseAndIsErasedBeforeAMessage) {
    if (under_emulator()) GTEST_SKIP() << "too slow under an emulator";
    // Cases at capacity take a few hundredths of a second each, ten times that in a sanitizer
    // build: enough of them for more than a second.
    const int cases = SANITIZER_BUILD ? 10 : 80;
    const ProgramRun run =
        run_on_terminal(TOWER_CLOSURE_PATH, "tolvane.in", cube_cases(cases) + "x");
    std::string reports;
    for (int i = 1; i <= cases; ++i) {
        reports += "Case " + std::to_string(i) + ": maximum height = 55278\n";
    }
    EXPECT_EQ(run.out, reports);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind("\rtower_closure: case ", 0), 0u) << run.err;
    const std::string message = ERASE + "tower_closure: tolvane.in: case " +
                                std::to_string(cases + 1) +
                                ": expected a block count, found \"x\"\r\n";
    ASSERT_GE(run.err.size(), message.size());
    EXPECT_EQ(run.err.substr(run.err.size() - message.size()), message) << run.err;
}

TEST(ProgressLine, StaysAwayFromShortRuns) {
    const ProgramRun run = run_on_terminal(TOWER_SORTED_PATH, "tolvane.in", "1 1 2 3 0");
    EXPECT_EQ(run.out, "Case 1: maximum height = 4\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

}  // namespace
