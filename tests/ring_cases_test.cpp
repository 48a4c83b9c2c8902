// Where the counting case loop finds the rings it holds, for the message about one of them long
// after its bytes have gone: the line cursor against the reader's own position, over inputs that
// arrive in pieces and reach past the reader's buffer, from a source that can hand out its bytes
// again (as a file) and from one that cannot (as a pipe); and the log of positions.
#include "ring_cases.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "memory_source.h"
#include "number_reader.h"

namespace {

// Numbers between runs of white space: mostly short, some as long as the reader's buffer and
// longer, of blanks or of line feeds, and a few numbers with many leading zeros.
std::string spaced_numbers(unsigned seed, std::size_t numbers) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> kind(0, 999);
    std::uniform_int_distribution<int> value(2, 99999);
    std::string text;
    for (std::size_t i = 0; i < numbers; ++i) {
        const int k = kind(random);
        if (k < 2) {
            text.append(READ_BUFFER_SIZE + 1000 * static_cast<std::size_t>(k), k == 0 ? '\n' : ' ');
        } else if (k < 200) {
            text.append(static_cast<std::size_t>(k % 20 + 1), k % 3 == 0 ? '\n' : ' ');
        } else {
            text += k % 2 == 0 ? "\n" : " ";
        }
        if (kind(random) == 0) text.append(READ_BUFFER_SIZE / 3, '0');
        text += std::to_string(value(random));
    }
    return text + "\n0\n";
}

struct Arrival {
    const char* label;
    bool can_read_again;
    std::vector<std::size_t> pieces;
};

TEST(RingPositions, TheCursorTellsWhatTheReaderTells) {
    const Arrival arrivals[] = {
        {"a file, read whole", true, {}},
        {"a file, in small pieces", true, {1, 7, 4096, 3}},
        {"a pipe, read whole", false, {}},
        {"a pipe, in small pieces", false, {5, 1, 65536, 2}},
    };
    static NumberReader reader;
    for (const Arrival& arrival : arrivals) {
        for (unsigned seed = 1; seed <= 3; ++seed) {
            MemorySource source;
            source.text = spaced_numbers(seed, 3000);
            source.pieces = arrival.pieces;
            source.can_read_again = arrival.can_read_again;
            reader_attach(reader, memory_source(source));
            LineCursor cursor;
            for (int n = 0;; ++n) {
                std::int32_t value = 0;
                const ReadResult result = read_number(reader, value);
                ASSERT_EQ(result, ReadResult::number) << arrival.label;
                if (value == 0) break;
                const TextPosition at = reader_position_from(reader, cursor);
                // The reader counts the lines anew each time: look at every few numbers.
                if (n % 97 != 0) continue;
                const TextPosition expected = reader_position(reader);
                ASSERT_EQ(at.line, expected.line) << arrival.label << ", number " << n;
                ASSERT_EQ(at.column, expected.column) << arrival.label << ", number " << n;
            }
        }
    }
}

TEST(RingPositions, TheLogGivesBackWhatItWasGiven) {
    constexpr std::uint64_t LARGEST = std::numeric_limits<std::uint64_t>::max();
    const std::vector<TextPosition> given = {
        {1, 1},
        {1, 5},
        {2, 1},
        {2, 1},
        {130, 129},
        {131, 16384},
        {LARGEST / 2, LARGEST},
        {LARGEST, 1},
        {LARGEST, LARGEST},
    };
    static PositionLog log;
    clear_positions(log);
    for (const TextPosition& at : given) log_position(log, at);
    EXPECT_LE(log.used, given.size() * POSITION_BYTES);
    for (std::size_t i = 0; i < given.size(); ++i) {
        const TextPosition at = logged_position(log, static_cast<std::int32_t>(i));
        EXPECT_EQ(at.line, given[i].line) << "position " << i;
        EXPECT_EQ(at.column, given[i].column) << "position " << i;
    }
    // A ring a line takes two bytes.
    clear_positions(log);
    for (std::uint64_t line = 1; line <= 1000; ++line) log_position(log, {line, 1});
    EXPECT_EQ(log.used, 2000u);
}

}  // namespace
