// counting_out --list end to end: the rings a run would answer, each with its place, and the end of
// a run on the same input, for every fault a run reports but the one only a search finds (a ring
// that no step works for), whatever the input is (a file, a pipe, standard input, a folder).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_program.h"

namespace {

struct Row {
    const char* label;
    std::string input;
    std::string listing;
    InputKind kind = InputKind::file;
    const char* stdout_path = nullptr;
};

// Runs counting_out --list and counting_out alike on the row's input, named or not.
ProgramRun run(const Row& row, bool list, std::vector<std::string> arguments = {}) {
    RunOptions options;
    options.kind = row.kind;
    options.stdout_path = row.stdout_path;
    if (list) arguments.insert(arguments.begin(), "--list");
    options.arguments = arguments;
    return run_program(COUNTING_OUT_PATH, "brindaloo.in", row.input, options);
}

TEST(CountingList, EndsAsARunOnTheSameInput) {
    const Row rows[] = {
        {"rings to the terminating 0", "134\n20 35\n0\n", "134 1:1\n20 2:1\n35 2:4\n"},
        {"an empty batch", " \n", ""},
        {"a word at the start", "abc 0", ""},
        {"a word after a ring", "8\nabc\n0\n", "8 1:1\n"},
        {"a byte order mark",
         "\xEF\xBB\xBF"
         "8 0",
         ""},
        {"a ring size out of range", "8 -2147483649 0", "8 1:1\n"},
        {"a ring of 1", "8 4 1 0", "8 1:1\n4 1:3\n"},
        {"no terminating 0", "8 4", "8 1:1\n4 1:3\n"},
        {"a pipe", "8 4\n0\n", "8 1:1\n4 1:3\n", InputKind::fifo},
        {"a missing file", "", "", InputKind::missing},
        {"a folder", "", "", InputKind::folder},
        {"standard output that cannot be written", "8 0", "", InputKind::file, "/dev/full"},
        {"standard output that cannot be written and a bad input", "8 x", "", InputKind::file,
         "/dev/full"},
    };
    for (const Row& row : rows) {
        const ProgramRun listed = run(row, true);
        const ProgramRun answered = run(row, false);
        EXPECT_EQ(listed.out, row.listing) << row.label;
        EXPECT_EQ(listed.err, answered.err) << row.label;
        EXPECT_EQ(listed.status, answered.status) << row.label;
        EXPECT_EQ(listed.signal, 0) << row.label;
    }
}

TEST(CountingList, NamesTheInputAsARunDoes) {
    const Row row = {"a named file", "8 4", "8 1:1\n4 1:3\n"};
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"brindaloo.in"}, {"--", "brindaloo.in"}, {"-"}}) {
        RunOptions options;
        options.standard_input = "brindaloo.in";
        for (const bool list : {true, false}) {
            options.arguments = arguments;
            if (list) options.arguments.insert(options.arguments.begin(), "--list");
            const ProgramRun run =
                run_program(COUNTING_OUT_PATH, "brindaloo.in", row.input, options);
            const std::string shown = arguments.back() == "-" ? "(standard input)" : "brindaloo.in";
            EXPECT_EQ(run.err, "counting_out: " + shown +
                                   ":1:4: input ends after case 2 without the terminating 0\n")
                << arguments.back() << (list ? " listed" : " answered");
            if (list) {
                EXPECT_EQ(run.out, row.listing) << arguments.back();
            }
        }
    }
}

TEST(CountingList, IsASwitch) {
    const std::string usage =
        "Usage: counting_out [--steps FIRST-LAST] [--list] [FILE]\n"
        "       counting_out --help | --version\n";
    const Row row = {"", "8 0", ""};
    expect_run(run(row, false, {"--list=yes"}), "",
               "counting_out: --list takes no value; found \"yes\"\n" + usage, 2, "a value");
    expect_run(run(row, false, {"--list", "--list"}), "",
               "counting_out: --list is given twice\n" + usage, 2, "twice");
    // The argument after it is the file, not its value; and with --steps the same rings.
    expect_run(run(row, true, {"brindaloo.in"}), "8 1:1\n", "", 0, "a file after it");
    expect_run(run(row, true, {"--steps", "2-5"}), "8 1:1\n", "", 0, "with --steps");
}

}  // namespace
