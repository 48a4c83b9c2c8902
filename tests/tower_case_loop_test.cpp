// The tower case loop over in-memory input on every bulk path of the number reader: the same
// report lines, the same end and the same message at the same line and column as with none, for
// files of many small cases with faults at random places, however the input arrives.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "closure_solver.h"
#include "memory_source.h"
#include "read_ahead_paths.h"
#include "tower_cases.h"

namespace {

NumberReader reader;
ReportWriter writer;
BatchFailure failure;

// How a run of the case loop ended and what it wrote: its report lines, then "finished" or its
// message with the line and column of the fault.
std::string run_cases(const std::string& text, const std::vector<std::size_t>& pieces,
                      ReadAhead* read_ahead) {
    static constexpr TowerProgram CLOSURE = {
        .solve = solve_closure, .capacity = CLOSURE_MAX_BLOCKS, .solve_group = solve_closure_group};
    MemorySource source;
    source.text = text;
    source.pieces = pieces;
    char* out_text = nullptr;
    std::size_t out_size = 0;
    std::FILE* out = open_memstream(&out_text, &out_size);
    reader_attach(reader, memory_source(source));
    reader.read_ahead = read_ahead;
    writer_attach(writer, out);
    failure = {};
    const bool finished = run_tower_cases(reader, writer, failure, &CLOSURE);
    writer_flush(writer);
    std::fclose(out);
    std::string run(out_text, out_size);
    std::free(out_text);
    if (finished) return run + "finished";
    const TextPosition at = reader_position(reader);
    return run + std::to_string(at.line) + ":" + std::to_string(at.column) + ": " + failure.message;
}

class TowerCaseLoopTest : public testing::TestWithParam<ReadAheadPath> {};

TEST_P(TowerCaseLoopTest, ReportsAndRefusesAsWithoutReadingAhead) {
    std::mt19937 rng(41);
    const std::string spaces = " \t\n\r\v\f";
    const char* const faults[] = {
        "0",          "0 junk", "x", "-", "1 2 3", "400", "2 1 1 1 1 1 -", "1 5 5 2147483648",
        "1 +1 2 3 0", ""};
    for (int round = 0; round < 150; ++round) {
        std::string text;
        const int cases = 1 + static_cast<int>(rng() % (round < 140 ? 400 : 40000));
        for (int c = 0; c < cases; ++c) {
            const int count = rng() % 50 == 0   ? 9 + static_cast<int>(rng() % 12)
                              : rng() % 60 == 0 ? -static_cast<int>(rng() % 3)
                                                : 1 + static_cast<int>(rng() % 8);
            text += std::to_string(count);
            for (int v = 0; v < 3 * count; ++v) {
                text += rng() % 6 == 0 ? std::string(1 + rng() % 3, spaces[rng() % spaces.size()])
                                       : " ";
                text += rng() % 80 == 0 ? "+12" : std::to_string(1 + rng() % 300);
            }
            text += rng() % 3 == 0 ? "\n" : " ";
        }
        text += faults[rng() % std::size(faults)];
        if (round % 4 < 2) text += "\n";
        std::vector<std::size_t> pieces;
        if (round % 2 == 1) {
            for (int i = 0; i < 64; ++i) pieces.push_back(1 + rng() % 400);
        }
        ASSERT_EQ(run_cases(text, pieces, GetParam().read_ahead), run_cases(text, pieces, nullptr))
            << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(, TowerCaseLoopTest, testing::ValuesIn(read_ahead_paths()),
                         read_ahead_path_name);

}  // namespace
