// counting_out run end to end in a temporary folder: answered inputs and refused inputs; what all
// programs refuse alike is in shared_refusals_test.cpp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "least_step_answers.h"
#include "run_program.h"

namespace {

const std::string PROGRAM = COUNTING_OUT_PATH;

// The input name given here also appears in the error prefix that the refusal test builds, so the
// two must change together.
ProgramRun run_counting(const std::string& contents) {
    return run_on(PROGRAM, "brindaloo.in", contents);
}

struct Answered {
    const char* label;
    std::string input;
    // One line for each ring before the terminating 0, which itself prints nothing, so an empty
    // batch expects an empty string.
    std::string output;
};

TEST(CountingOut, AnswersEveryRing) {
    const Answered rows[] = {
        {"only the terminating 0", "0\n", ""},
        {"an empty file is an empty batch", "", ""},
        {"white space only is an empty batch", " \n\t\n", ""},
        {"rings in file order", "2\n3\n4\n5\n6\n7\n8\n12\n20\n35\n134\n0\n",
         "2\n2\n5\n2\n4\n3\n11\n16\n34\n75\n513\n"},
        {"the same ring twice gives the same line twice", "8 8 0", "11\n11\n"},
        {"negative rings, the smallest 32-bit value too", "-1 -2147483648 0", "2\n2\n"},
        {"every kind of white space", "\r\n4\t5\v6\f\r\n0\r\n", "5\n2\n4\n"},
        {"signs and leading zeros", "+008 -0", "11\n"},
        {"nothing after the 0 is read", "7 0 garbage 1", "3\n"},
        {"0 ends the input even when text runs into it", "0junk", ""},
        {"a large ring", "10000 0", "28735\n"},
        {"unordered rings with repeats", "1000 2 500 1000 3 17 16 399 400 0",
         "3248\n2\n750\n3248\n2\n2\n5\n303\n640\n"},
        {"rings the sieve takes about one it does not", "3000 40000 2 -3 2999 0",
         "1209\n40052\n2\n2\n2477\n"},
    };
    for (const Answered& row : rows) {
        expect_run(run_counting(row.input), row.output, "", 0, row.label);
    }
}

struct Refused {
    const char* label;
    std::string input;
    std::string output;    // the answers before the fault
    std::string position;  // line:column of the fault
    std::string error;     // standard error after "counting_out: brindaloo.in:<position>: "
};

TEST(CountingOut, RefusesBadInputAndKeepsEarlierAnswers) {
    const Refused rows[] = {
        {"a word at the very start", "abc 0", "", "1:1",
         "case 1: expected a ring size, found \"abc\""},
        {"a word after a ring", "8\nabc\n0\n", "11\n", "2:1",
         "case 2: expected a ring size, found \"abc\""},
        {"a word after blank lines", "8\n\n  x", "11\n", "3:3",
         "case 2: expected a ring size, found \"x\""},
        {"a lone sign", "8 - 0", "11\n", "1:3", "case 2: expected a ring size, found \"-\""},
        {"a byte order mark",
         "\xEF\xBB\xBF"
         "8 0",
         "", "1:1",
         "case 1: expected a ring size, found \"\\xEF\\xBB\\xBF8\" (a UTF-8 byte order mark)"},
        {"a ring of 1", "8 4 1 0", "11\n5\n", "1:5", "case 3: a ring of 1 has no element 2"},
        {"a ring size above the range", "2147483648 0", "", "1:1",
         "case 1: ring size \"2147483648\" is out of the 32-bit range"},
        {"a ring size below the range", "8 -2147483649 0", "11\n", "1:3",
         "case 2: ring size \"-2147483649\" is out of the 32-bit range"},
        {"input ends after a ring", "8 4", "11\n5\n", "1:4",
         "input ends after case 2 without the terminating 0"},
        {"a word after rings answered together", "1000 999 998\n997 2 x 0",
         "3248\n1104\n361\n184\n2\n", "2:7", "case 6: expected a ring size, found \"x\""},
        {"a ring of 1 after rings answered together", "1000 999 998 1 2 0", "3248\n1104\n361\n",
         "1:14", "case 4: a ring of 1 has no element 2"},
    };
    for (const Refused& row : rows) {
        expect_run(run_counting(row.input), row.output,
                   "counting_out: brindaloo.in:" + row.position + ": " + row.error + "\n", 1,
                   row.label);
    }
}

// Every ring from 2 to 3000 in one file, which the case loop answers together, against the plain
// search's answers.
TEST(CountingOut, AnswersEveryRingTo3000) {
    std::string input;
    std::string output;
    for (std::int32_t ring_size = 2; ring_size <= PLAIN_SEARCH_LAST_RING; ++ring_size) {
        input += std::to_string(ring_size) + "\n";
        output += std::to_string(LEAST_STEPS[ring_size - 2]) + "\n";
    }
    expect_run(run_counting(input + "0\n"), output, "", 0, "every ring to 3000");
}

// A writer that sends its rings a few at a time and waits for their answers before it sends more:
// the rings of a piece are answered together, at once, while the program waits for the next, also
// when a piece ends in the middle of a number.
TEST(CountingOut, AnswersEachPieceBeforeTheNextArrives) {
    const std::vector<std::string> pieces = {"134\n", "8 4\n10", "00 999 2\n", "10000\n", "0\n"};
    const std::vector<std::string> replies = {"513\n", "11\n5\n", "3248\n1104\n2\n", "28735\n"};
    const ProgramRun run = run_dialogue(PROGRAM, "brindaloo.in", pieces, replies, 20);
    EXPECT_FALSE(run.timed_out) << "counting_out waited for input before answering";
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

}  // namespace
