// The progress line, end to end: with standard error a terminal, a run of more than a second shows
// where it is and erases the line before the answers reach the end and before a message. (With
// standard error a file, every other end-to-end test checks that nothing is written there.)
#include <gtest/gtest.h>

#include <string>

#include "run_program.h"

namespace {

const std::string ERASE = "\r\033[K";

// Runs the program with standard error a terminal that knows the escape sequences, or (term
// empty) one with TERM unset; skipped under an emulator, where a run of a second here takes
// minutes.
ProgramRun run_on_terminal(const char* program, const char* input_name, const std::string& input,
                           const std::string& term = "xterm", int columns = 0) {
    RunOptions options;
    options.stderr_terminal = true;
    options.terminal_columns = columns;
    options.environment = {term.empty() ? "TERM" : "TERM=" + term};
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
    // A ring that takes more than a second on every path: about 2 s with the AVX-512 lanes, 5 s
    // with AVX2's (the ring of 300,000 took 1.1 s with AVX-512, too close to the second).
    const ProgramRun run = run_on_terminal(COUNTING_OUT_PATH, "brindaloo.in", "300009 0");
    EXPECT_EQ(run.out, "574387\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err.rfind("\rcounting_out: ring 300009: steps up to ", 0), 0u) << run.err;
    EXPECT_EQ(run.err.substr(run.err.size() - ERASE.size()), ERASE) << run.err;
}

TEST(ProgressLine, FitsANarrowTerminalAndAPlainOne) {
    if (under_emulator()) GTEST_SKIP() << "too slow under an emulator";
    struct Row {
        const char* label;
        std::string term;  // empty: TERM unset
        bool escapes;      // whether the line may clear itself with an escape sequence
    };
    const Row rows[] = {{"a terminal that knows escapes", "xterm", true},
                        {"TERM=dumb", "dumb", false},
                        {"TERM unset", "", false}};
    for (const Row& row : rows) {
        // 30 columns: each refresh writes at most 29, so the cursor never wraps.
        const ProgramRun run =
            run_on_terminal(COUNTING_OUT_PATH, "brindaloo.in", "300009 0", row.term, 30);
        EXPECT_EQ(run.out, "574387\n") << row.label;
        ASSERT_FALSE(run.err.empty()) << row.label;
        std::size_t start = 0;
        while (start < run.err.size()) {
            std::size_t end = run.err.find('\r', start + 1);
            if (end == std::string::npos) end = run.err.size();
            std::string piece = run.err.substr(start, end - start);
            if (row.escapes && piece.size() >= 3 && piece.substr(piece.size() - 3) == "\033[K") {
                piece.resize(piece.size() - 3);
            }
            EXPECT_LE(piece.size(), 1u + 29) << row.label << ": " << piece;
            EXPECT_EQ(piece.find('\033'), std::string::npos) << row.label << ": " << piece;
            start = end;
        }
        // Erased at the end: by the escape sequence, or by blanks over the line.
        if (row.escapes) {
            EXPECT_EQ(run.err.substr(run.err.size() - ERASE.size()), ERASE) << row.label;
        } else {
            EXPECT_EQ(run.err.back(), '\r') << row.label;
            const std::size_t before = run.err.rfind('\r', run.err.size() - 2);
            EXPECT_EQ(
                run.err.substr(before + 1, run.err.size() - before - 2).find_first_not_of(' '),
                std::string::npos)
                << row.label;
        }
    }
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
    const std::string message =
        ERASE + "tower_closure: tolvane.in:" + std::to_string(333 * cases + 1) + ":1: case " +
        std::to_string(cases + 1) + ": expected a block count, found \"x\"\r\n";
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
