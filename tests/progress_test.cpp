// The progress line, end to end: with standard error a terminal, a run of more than a second shows
// where it is and erases the line before the answers reach the end and before a message. (With
// standard error a file, every other end-to-end test checks that nothing is written there.)
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "run_program.h"

namespace {

const std::string ERASE = "\r\033[K";

// Runs the program with standard error a terminal that knows the escape sequences, or (term
// empty) one with TERM unset; skipped under an emulator, where a run of a second here takes
// minutes.
RunOptions on_terminal(const std::string& term = "xterm", int columns = 0) {
    RunOptions options;
    options.stderr_terminal = true;
    options.terminal_columns = columns;
    options.environment = {term.empty() ? "TERM" : "TERM=" + term};
    return options;
}

ProgramRun run_on_terminal(const char* program, const char* input_name, const std::string& input,
                           const std::string& term = "xterm", int columns = 0) {
    return run_program(program, input_name, input, on_terminal(term, columns));
}

// The lines a terminal shows for text: a carriage return goes back to the start of the line,
// "\033[K" clears it from there on, a line feed starts the next line.
std::vector<std::string> shown_lines(const std::string& text) {
    std::vector<std::string> lines(1);
    std::size_t column = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::string& line = lines.back();
        if (text.compare(i, 3, "\033[K") == 0) {
            if (line.size() > column) line.resize(column);
            i += 2;
        } else if (text[i] == '\r') {
            column = 0;
        } else if (text[i] == '\n') {
            lines.emplace_back();
            column = 0;
        } else if (column < line.size()) {
            line[column++] = text[i];
        } else {
            line.push_back(text[i]);
            ++column;
        }
    }
    return lines;
}

// What a terminal of width columns shows after text, as xterm shows it: a character written in the
// last column leaves the cursor there and only the next printable one wraps to the next row (its
// pending wrap); "\r" goes back to the start of the row, "\n" down a row, "\033[K" blanks the
// row from the cursor on. Any other byte that is not printable ASCII is unknown to it.
struct Screen {
    std::vector<std::string> rows;
    std::size_t row = 0;
    std::size_t column = 0;
    std::string unknown;  // the bytes it does not know, if any
};

void PrintTo(const Screen& screen, std::ostream* out) {
    for (const std::string& row : screen.rows) *out << "\n|" << row << "|";
    *out << "\ncursor at row " << screen.row << ", column " << screen.column;
}

Screen play(const std::string& text, std::size_t width) {
    Screen screen;
    screen.rows.assign(1, std::string(width, ' '));
    bool wrap_next = false;
    const auto next_row = [&]() {
        if (++screen.row == screen.rows.size()) screen.rows.emplace_back(width, ' ');
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (text.compare(i, 3, "\033[K") == 0) {
            std::string& row = screen.rows[screen.row];
            std::fill(row.begin() + static_cast<std::ptrdiff_t>(screen.column), row.end(), ' ');
            wrap_next = false;
            i += 2;
        } else if (c == '\r') {
            screen.column = 0;
            wrap_next = false;
        } else if (c == '\n') {
            next_row();
            wrap_next = false;
        } else if (c >= ' ' && c <= '~') {
            if (wrap_next) {
                next_row();
                screen.column = 0;
                wrap_next = false;
            }
            screen.rows[screen.row][screen.column] = c;
            if (screen.column + 1 == width) {
                wrap_next = true;
            } else {
                ++screen.column;
            }
        } else {
            screen.unknown += c;
        }
    }
    return screen;
}

// The ring the progress tests run, which takes more than a second on every path.
const char RING[] = "300009 0";
const char RING_ANSWER[] = "574387\n";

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

TEST(ProgressLine, ShowsTheStepsTriedFirstThenTheAnswer) {
    if (under_emulator()) GTEST_SKIP() << "too slow under an emulator";
    // At 40 columns each refresh still shows the figure that moves.
    const ProgramRun run = run_on_terminal(COUNTING_OUT_PATH, "brindaloo.in", RING, "xterm", 40);
    EXPECT_EQ(run.out, RING_ANSWER);
    EXPECT_EQ(run.status, 0);
    const std::string start = "\rcounting_out: steps to ";
    ASSERT_EQ(run.err.rfind(start, 0), 0u) << run.err;
    for (std::size_t at = 0; (at = run.err.find(start, at)) != std::string::npos; ++at) {
        const std::size_t figure = at + start.size();
        ASSERT_LT(figure, at + 40) << run.err;
        EXPECT_NE(std::string("0123456789").find(run.err[figure]), std::string::npos) << run.err;
    }
    EXPECT_EQ(run.err.substr(run.err.size() - ERASE.size()), ERASE) << run.err;
}

struct TerminalKind {
    const char* label;
    std::string term;  // empty: TERM unset
    bool escapes;      // whether the line may clear itself with an escape sequence
};

void PrintTo(const TerminalKind& kind, std::ostream* out) {
    *out << kind.label;
}

class NarrowTerminal : public testing::TestWithParam<TerminalKind> {};

TEST_P(NarrowTerminal, GetsALineThatFitsAndIsErased) {
    if (under_emulator()) GTEST_SKIP() << "too slow under an emulator";
    const TerminalKind& row = GetParam();
    // 30 columns: each refresh writes at most 27, so neither the cursor nor the echo of a typed
    // interrupt after the line wraps.
    const ProgramRun run = run_on_terminal(COUNTING_OUT_PATH, "brindaloo.in", RING, row.term, 30);
    EXPECT_EQ(run.out, RING_ANSWER);
    ASSERT_FALSE(run.err.empty());
    std::size_t start = 0;
    while (start < run.err.size()) {
        std::size_t end = run.err.find('\r', start + 1);
        if (end == std::string::npos) end = run.err.size();
        std::string piece = run.err.substr(start, end - start);
        if (row.escapes && piece.size() >= 3 && piece.substr(piece.size() - 3) == "\033[K") {
            piece.resize(piece.size() - 3);
        }
        EXPECT_LE(piece.size(), 1u + 27) << piece;
        EXPECT_EQ(piece.find('\033'), std::string::npos) << piece;
        start = end;
    }
    // Erased at the end: by the escape sequence, or by blanks over the line.
    if (row.escapes) {
        EXPECT_EQ(run.err.substr(run.err.size() - ERASE.size()), ERASE);
    } else {
        EXPECT_EQ(run.err.back(), '\r');
        const std::size_t before = run.err.rfind('\r', run.err.size() - 2);
        EXPECT_EQ(run.err.substr(before + 1, run.err.size() - before - 2).find_first_not_of(' '),
                  std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(, NarrowTerminal,
                         testing::Values(TerminalKind{"KnowsEscapes", "xterm", true},
                                         TerminalKind{"Dumb", "dumb", false},
                                         TerminalKind{"WithoutTerm", "", false}),
                         [](const testing::TestParamInfo<TerminalKind>& info) {
                             return std::string(info.param.label);
                         });

struct EndingSignal {
    const char* label;
    int signal;
    std::string term;
};

void PrintTo(const EndingSignal& ending, std::ostream* out) {
    *out << ending.label;
}

class EndedBySignal : public testing::TestWithParam<EndingSignal> {};

TEST_P(EndedBySignal, LeavesNoLineBehind) {
    // The signal comes once the line shows; the program ends as the signal ends it, the line
    // erased (the shell's prompt then starts a clean line).
    RunOptions options = on_terminal(GetParam().term);
    options.signal_on_sight = "counting_out: steps to ";
    options.signal = GetParam().signal;
    const ProgramRun run = run_program(COUNTING_OUT_PATH, "brindaloo.in", RING, options);
    EXPECT_EQ(run.signal, GetParam().signal) << run.err;
    EXPECT_EQ(run.out, "");
    ASSERT_NE(run.err.find(options.signal_on_sight), std::string::npos) << run.err;
    const std::vector<std::string> lines = shown_lines(run.err);
    EXPECT_EQ(lines.size(), 1u) << run.err;
    EXPECT_EQ(lines.back().find_first_not_of(' '), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(, EndedBySignal,
                         testing::Values(EndingSignal{"Interrupt", SIGINT, "xterm"},
                                         EndingSignal{"InterruptOnADumbTerminal", SIGINT, "dumb"},
                                         EndingSignal{"Terminate", SIGTERM, "xterm"},
                                         EndingSignal{"HangUp", SIGHUP, "xterm"}),
                         [](const testing::TestParamInfo<EndingSignal>& info) {
                             return std::string(info.param.label);
                         });

// A run interrupted from the keyboard of a terminal of a given width.
struct Typist {
    const char* program;
    const char* path;
    const char* input_name;
    int columns;
    const char* term;
};

void PrintTo(const Typist& row, std::ostream* out) {
    *out << row.program << " at " << row.columns << " columns, TERM=" << row.term;
}

std::vector<Typist> typists() {
    std::vector<Typist> rows;
    for (const int columns : {20, 40, 100}) {
        for (const char* term : {"xterm", "dumb"}) {
            rows.push_back({"counting_out", COUNTING_OUT_PATH, "brindaloo.in", columns, term});
            rows.push_back({"tower_closure", TOWER_CLOSURE_PATH, "tolvane.in", columns, term});
        }
    }
    return rows;
}

class TypedInterrupt : public testing::TestWithParam<Typist> {};

TEST_P(TypedInterrupt, LeavesNoTraceOfTheLine) {
    // Ctrl-C typed once the line shows: the terminal echoes "^C" after the line, where the cursor
    // is, and the program ends as SIGINT ends it. At every width the line and the echo fit on the
    // row, so its erasure leaves the row blank and the cursor on it, for the shell's prompt.
    const Typist& row = GetParam();
    RunOptions options = on_terminal(row.term, row.columns);
    options.signal_on_sight = std::string("\r") + row.program + ": ";
    options.signal = SIGINT;
    options.type_signal = true;
    options.time_limit_seconds = 60;
    const std::string input =
        row.input_name == std::string("tolvane.in") ? cube_cases(400) : "1000000 0";
    const ProgramRun run = run_program(row.path, row.input_name, input, options);
    EXPECT_EQ(run.signal, SIGINT) << run.err;
    ASSERT_NE(run.err.find(options.signal_on_sight), std::string::npos) << run.err;
    ASSERT_NE(run.err.find("^C"), std::string::npos) << run.err;
    const Screen screen = play(run.err, static_cast<std::size_t>(row.columns));
    EXPECT_EQ(screen.unknown, "") << run.err;
    EXPECT_EQ(screen.row, 0u) << testing::PrintToString(screen);
    std::string shown;
    for (const std::string& line : screen.rows) shown += line;
    const std::size_t echo = shown.find("^C");
    if (echo != std::string::npos) shown.replace(echo, 2, "  ");
    EXPECT_EQ(shown.find_first_not_of(' '), std::string::npos) << testing::PrintToString(screen);
}

INSTANTIATE_TEST_SUITE_P(, TypedInterrupt, testing::ValuesIn(typists()),
                         [](const testing::TestParamInfo<Typist>& info) {
                             return std::string(info.param.program) + "_" +
                                    std::to_string(info.param.columns) + "_" + info.param.term;
                         });

TEST(ProgressLine, IsErasedBySignalThatComesWhileTheLineIsWritten) {
    if (under_emulator()) GTEST_SKIP() << "too slow under an emulator";
    if (std::string(STRACE_PATH).empty()) GTEST_SKIP() << "no strace in this build";
    // The line goes out in three writes: a carriage return, the text, the escape that clears the
    // rest. strace sends the hang-up as the third begins, the text already on the terminal.
    // (Leak checking off: the leak checker of a sanitizer build cannot run under ptrace.)
    RunOptions options = on_terminal();
    options.wrapper = {STRACE_PATH,   "-E",        "ASAN_OPTIONS=detect_leaks=0",
                       "-o",          "/dev/null", "-e",
                       "trace=write", "-e",        "inject=write:signal=SIGHUP:when=3"};
    const ProgramRun run = run_program(COUNTING_OUT_PATH, "brindaloo.in", RING, options);
    EXPECT_EQ(run.signal, SIGHUP) << run.err;
    EXPECT_EQ(run.out, "");
    ASSERT_NE(run.err.find("counting_out: steps to "), std::string::npos) << run.err;
    const std::vector<std::string> lines = shown_lines(run.err);
    EXPECT_EQ(lines.size(), 1u) << run.err;
    EXPECT_EQ(lines.back(), "") << run.err;
}

TEST(ProgressLine, IsErasedWhenTheOutputPipeCloses) {
    if (under_emulator()) GTEST_SKIP() << "too slow under an emulator";
    // The reader of the answers goes once it has the first, found while the line shows: the
    // search of the second ring ends by SIGPIPE, the line erased first.
    RunOptions options = on_terminal();
    options.stdout_pipe = true;
    options.close_on_sight = RING_ANSWER;
    options.time_limit_seconds = 60;
    const ProgramRun run =
        run_program(COUNTING_OUT_PATH, "brindaloo.in", "300009 2000000 0", options);
    EXPECT_EQ(run.signal, SIGPIPE) << run.err;
    EXPECT_EQ(run.out, RING_ANSWER);
    ASSERT_NE(run.err.find("counting_out: steps to "), std::string::npos) << run.err;
    const std::vector<std::string> lines = shown_lines(run.err);
    EXPECT_EQ(lines.size(), 1u) << run.err;
    EXPECT_EQ(lines.back(), "") << run.err;
}

// A search whose first answer is read, as by "| head -1", or whose output has no reader from the
// start, while its next answer is minutes away.
struct GoneReader {
    const char* name;
    const char* first_answer;  // what the reader reads before it goes; empty: no reader at all
    bool socket;               // standard output a stream socket, not a pipe
};

void PrintTo(const GoneReader& row, std::ostream* out) {
    *out << row.name;
}

const GoneReader GONE_READERS[] = {
    {"RingSearchToAPipe", "513\n", false},
    {"RingSearchToASocket", "513\n", true},
    {"RingSearchToAPipeNobodyReads", "", false},
};

class OutputReaderGone : public testing::TestWithParam<GoneReader> {};

TEST_P(OutputReaderGone, EndsTheRunAsTheClosedPipeWould) {
    // The first answer goes out within about a second; the reader then closes its end, and the
    // program ends by SIGPIPE, as its next write would, without going on to that write.
    const GoneReader& row = GetParam();
    const std::string first_answer = row.first_answer;
    RunOptions options;
    options.stdout_closed_pipe = first_answer.empty();
    options.stdout_pipe = !first_answer.empty();
    options.stdout_socket = row.socket;
    options.close_on_sight = first_answer;
    options.time_limit_seconds = 30;
    const ProgramRun run =
        run_program(COUNTING_OUT_PATH, "brindaloo.in",
                    first_answer.empty() ? "2000000 0" : "134 2000000 0", options);
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.signal, SIGPIPE);
    EXPECT_EQ(run.out.rfind(first_answer, 0), 0u) << run.out;
    EXPECT_EQ(run.err, "");
}

INSTANTIATE_TEST_SUITE_P(, OutputReaderGone, testing::ValuesIn(GONE_READERS),
                         [](const testing::TestParamInfo<GoneReader>& info) {
                             return std::string(info.param.name);
                         });

TEST(ProgressLine, KeepsAwayFromAnswersPipedToTheSameTerminal) {
    if (under_emulator()) GTEST_SKIP() << "too slow under an emulator";
    // As with "counting_out | tee out.txt" on the terminal of standard error: the answers, handed
    // over about once a second, reach the terminal through the pipe, each on a line of its own.
    // The rings are walked together, in a few seconds.
    std::string rings;
    for (int ring = 200000; ring < 200012; ++ring) rings += std::to_string(ring) + "\n";
    rings += "0\n";
    const ProgramRun plain = run_on(COUNTING_OUT_PATH, "brindaloo.in", rings);
    RunOptions options = on_terminal();
    options.stdout_tee = true;
    const ProgramRun run = run_program(COUNTING_OUT_PATH, "brindaloo.in", rings, options);
    EXPECT_EQ(run.out, plain.out);
    EXPECT_EQ(run.status, 0);
    ASSERT_NE(run.err.find("counting_out: steps to "), std::string::npos) << run.err;
    // The line says how many rings the walk has open and the largest of them, or, for the last
    // few, which ring is searched on its own.
    EXPECT_TRUE(run.err.find(" rings open, the largest 2000") != std::string::npos ||
                run.err.find(" tried, ring 2000") != std::string::npos)
        << run.err;
    std::string shown;
    for (const std::string& line : shown_lines(run.err)) shown += line + "\n";
    EXPECT_EQ(shown, plain.out + "\n") << run.err;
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
