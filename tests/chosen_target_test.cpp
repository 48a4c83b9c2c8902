// The kernel target chosen by TALLEST_TOWERS_KERNEL_TARGET, end to end: every program prints the
// same bytes on every target this processor runs as on the fastest, and refuses, reading nothing,
// a target this processor cannot run or the build does not have.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "kernel_targets.h"
#include "programs.h"
#include "run_program.h"

namespace {

const std::string VARIABLE = KERNEL_TARGET_VARIABLE;

std::string block(std::int64_t x, std::int64_t y, std::int64_t z) {
    return std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + "\n";
}

// Tower cases that take every way through the solvers: runs of cases of 1 to 8 Blocks (the
// lanes), cases of 9 to 16 and one of 60 (a corner of their own), a case whose tower is 10^9 or
// taller (sums in 64 bits), one with sides of 0 and less (the plain loop) and a negative count.
std::string tower_file() {
    std::mt19937 rng(41);
    std::string text;
    const auto add_case = [&](int count, int largest) {
        text += std::to_string(count) + "\n";
        for (int i = 0; i < count; ++i) {
            text += block(1 + rng() % largest, 1 + rng() % largest, 1 + rng() % largest);
        }
    };
    for (int i = 0; i < 300; ++i) add_case(1 + static_cast<int>(rng() % 8), i % 3 == 0 ? 10 : 1000);
    for (int count = 9; count <= 16; ++count) add_case(count, 100);
    add_case(60, 100000);
    text += "2\n" + block(1500000000, 1400000000, 1300000000) + block(900000000, 3, 2);
    text += "3\n" + block(0, 5, 7) + block(-4, 2, 9) + block(3, 3, 3);
    text += "-2\n";
    add_case(4, 50);
    return text + "0\n";
}

// Rings that the sieve answers together, rings of the lanes in lock step and one of the 32-bit
// lanes (above 32,760).
std::string ring_file() {
    std::string text;
    for (int ring = 2; ring <= 300; ++ring) text += std::to_string(ring) + "\n";
    return text + "1000\n4000\n32773\n0\n";
}

struct TargetRun {
    const char* label;
    const char* program;
    const char* path;
    const char* input_name;
    std::string input;
    std::vector<std::string> arguments;
};

const TargetRun RUNS[] = {
    {"tower_closure", "tower_closure", TOWER_CLOSURE_PATH, "tolvane.in", tower_file(), {}},
    {"tower_sorted", "tower_sorted", TOWER_SORTED_PATH, "tolvane.in", tower_file(), {}},
    {"tower_explain", "tower_explain", TOWER_EXPLAIN_PATH, "tolvane.in", tower_file(), {}},
    {"counting_out", "counting_out", COUNTING_OUT_PATH, "brindaloo.in", ring_file(), {}},
    {"counting_out_steps",
     "counting_out",
     COUNTING_OUT_PATH,
     "brindaloo.in",
     ring_file(),
     {"--steps", "1500-1600"}},
};

void PrintTo(const TargetRun& run, std::ostream* out) {
    *out << run.label;
}

ProgramRun run_on_target(const TargetRun& run, const std::string& setting) {
    RunOptions options;
    options.arguments = run.arguments;
    options.environment = {setting};
    return run_program(run.path, run.input_name, run.input, options);
}

class ChosenTargetTest : public testing::TestWithParam<std::tuple<TargetRun, std::size_t>> {};

TEST_P(ChosenTargetTest, PrintsTheSameBytesOrRefusesATargetThisProcessorCannotRun) {
    const TargetRun& run = std::get<0>(GetParam());
    const std::size_t target = std::get<1>(GetParam());
    const std::string name = KERNEL_TARGET_NAMES[target];
    const ProgramRun fastest = run_on_target(run, VARIABLE);  // the variable unset
    ASSERT_EQ(fastest.status, 0) << fastest.err;
    ASSERT_EQ(fastest.err, "");
    ASSERT_NE(fastest.out, "");
    const ProgramRun chosen = run_on_target(run, VARIABLE + "=" + name);
    if (cpu_supports(KERNEL_TARGET_FEATURES[target])) {
        expect_run(chosen, fastest.out, "", 0, name);
    } else {
        expect_run(chosen, "",
                   std::string(run.program) + ": " + VARIABLE + " names \"" + name +
                       "\", which this processor cannot run (it needs " +
                       KERNEL_TARGET_FEATURES[target] + ")\n",
                   2, name);
    }
}

std::vector<std::size_t> every_target() {
    std::vector<std::size_t> targets;
    for (std::size_t i = 0; i < KERNEL_TARGET_COUNT; ++i) targets.push_back(i);
    return targets;
}

std::string run_and_target(const testing::TestParamInfo<ChosenTargetTest::ParamType>& info) {
    return std::string(std::get<0>(info.param).label) + "_" +
           KERNEL_TARGET_NAMES[std::get<1>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(, ChosenTargetTest,
                         testing::Combine(testing::ValuesIn(RUNS),
                                          testing::ValuesIn(every_target())),
                         run_and_target);

class RefusedTargetTest : public testing::TestWithParam<Program> {};

TEST_P(RefusedTargetTest, RefusesANameTheBuildDoesNotHaveBeforeReadingAnything) {
    const Program& program = GetParam();
    std::string names;
    for (const char* target : KERNEL_TARGET_NAMES)
        names += (names.empty() ? "" : ", ") + std::string(target);
    struct Row {
        std::string value;
        std::string quoted;
    };
    const Row rows[] = {
        {"avx9", "avx9"}, {"AVX2", "AVX2"},       {"baseline ", "baseline "},
        {"none", "none"}, {"generic", "generic"}, {"sse2\xef\"", "sse2\\xEF\\\""},
    };
    for (const Row& row : rows) {
        // No input file: it is not opened.
        RunOptions options;
        options.kind = InputKind::missing;
        options.environment = {VARIABLE + "=" + row.value};
        const ProgramRun run = run_program(program.path, program.input_name, "", options);
        expect_run(run, "",
                   std::string(program.name) + ": " + VARIABLE + " names \"" + row.quoted +
                       "\", which this build has no kernels for (" + names + ")\n",
                   2, row.value);
    }
}

TEST_P(RefusedTargetTest, TakesTheFastestWhenTheVariableIsEmptyAndAnswersHelpWhateverItNames) {
    const Program& program = GetParam();
    RunOptions empty;
    empty.environment = {VARIABLE + "="};
    expect_run(run_program(program.path, program.input_name, program.batch, empty), program.answers,
               "", 0, "empty");
    for (const char* option : {"--help", "--version"}) {
        RunOptions options;
        options.kind = InputKind::missing;
        options.arguments = {option};
        options.environment = {VARIABLE + "=avx9"};
        const ProgramRun run = run_program(program.path, program.input_name, "", options);
        EXPECT_EQ(run.status, 0) << option;
        EXPECT_EQ(run.err, "") << option;
    }
    // A refused command line is told first.
    RunOptions options;
    options.arguments = {"--lines"};
    options.environment = {VARIABLE + "=avx9"};
    const ProgramRun run = run_program(program.path, program.input_name, program.batch, options);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.rfind(std::string(program.name) + ": unknown option \"--lines\"\n", 0), 0u)
        << run.err;
}

INSTANTIATE_TEST_SUITE_P(, RefusedTargetTest, testing::ValuesIn(PROGRAMS), program_name);

}  // namespace
