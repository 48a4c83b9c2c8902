// The number reader's bulk paths on their own: on every path this processor runs and the generic
// one, the numbers a text holds up to the first token the paths leave to the reader, where each
// starts and where the reading stops, against a plain reading token by token.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "number_reader.h"
#include "plain_scan.h"
#include "read_ahead_paths.h"

void PrintTo(const AheadReading& a, std::ostream* out) {
    *out << a.values.size() << " numbers, stopping at " << a.stop;
    for (std::size_t i = 0; i < a.values.size() && i < 40; ++i) {
        *out << (i == 0 ? ": " : ", ") << a.values[i] << " at " << a.starts[i];
    }
}

namespace {

using Ahead = AheadReading;

bool is_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

Ahead plain_reading(const std::string& text, std::size_t from, std::size_t end) {
    return plain_reading_ahead(text.data(), from, end);
}

// The text in a buffer with the slack the reader's has: READ_BUFFER_FRONT bytes before it and 16
// after, holding what the reader's may (digits before, where an earlier number was).
struct Buffered {
    std::string bytes;
    std::size_t from;
    std::size_t end;
};

Buffered in_buffer(const std::string& text, char around = '7') {
    return {std::string(READ_BUFFER_FRONT, around) + text + std::string(16, around),
            READ_BUFFER_FRONT, READ_BUFFER_FRONT + text.size()};
}

Ahead read_with(const ReadAheadPath& path, const Buffered& b, std::int32_t room) {
    std::vector<std::int32_t> values(room);
    std::vector<std::uint32_t> starts(room + 1);
    const std::int32_t n =
        path.read_ahead(b.bytes.data(), b.from, b.end, values.data(), starts.data(), room);
    Ahead a;
    a.values.assign(values.begin(), values.begin() + n);
    a.starts.assign(starts.begin(), starts.begin() + n);
    a.stop = starts[n];
    return a;
}

class ReadAheadTest : public testing::TestWithParam<ReadAheadPath> {};

struct Row {
    const char* label;
    std::string text;
};

TEST_P(ReadAheadTest, ReadsUpToTheFirstTokenItLeavesToTheReader) {
    const std::string block_of_ones = [] {
        std::string s;
        for (int i = 0; i < 40; ++i) s += "1 ";
        return s;
    }();
    const Row rows[] = {
        {"nothing", ""},
        {"white space only", " \t\n\r\v\f "},
        {"numbers with every kind of white space", "1\t2\n3\r4\v5\f6 7 "},
        {"a number that reaches the end, which more input could lengthen", "12 345"},
        {"8 digits, then 9", "12345678 123456789 5 "},
        {"leading zeros", "00000007 0 000 "},
        {"a sign", "5 -5 6 "},
        {"a plus", "5 +5 6 "},
        {"a letter after digits", "5 12abc 6 "},
        {"a byte that is no white space", std::string("5 \x01 6 ")},
        {"a zero byte", std::string("5 ") + '\0' + " 6 "},
        {"a byte above 127", "5 \xb2 6 "},
        {"the most numbers a block holds", block_of_ones},
        {"a number across a block's end", std::string(60, ' ') + "12345678 9 "},
        {"a number that ends a block", std::string(61, ' ') + "123 9 "},
        {"a number that starts a block", std::string(64, ' ') + "123 9 "},
        {"white space that ends a block, then a sign", std::string(64, ' ') + "-1 "},
        {"a long token across a block's end", std::string(58, ' ') + "123456789012 "},
        {"a refused byte behind a long run of digits", std::string(62, ' ') + "1234x "},
    };
    for (const Row& row : rows) {
        const Buffered b = in_buffer(row.text);
        EXPECT_EQ(read_with(GetParam(), b, 1024), plain_reading(b.bytes, b.from, b.end))
            << row.label;
    }
}

TEST_P(ReadAheadTest, TellsEveryByteValueApart) {
    // Each byte value between numbers, inside one, after one and alone, at each place of a block
    // that the paths classify apart (the halves of a block, its ends), and in the last block.
    for (int value = 0; value < 256; ++value) {
        const std::string byte(1, static_cast<char>(value));
        const std::string texts[] = {"12" + byte + "345 6 ", "12 " + byte + " 6 ", "7" + byte,
                                     byte + "1 2 "};
        for (const std::string& text : texts) {
            for (const std::size_t lead : {0, 1, 15, 16, 29, 31, 32, 47, 60, 63, 64, 100}) {
                for (const char* after :
                     {"", "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 "}) {
                    const Buffered b = in_buffer(std::string(lead, ' ') + text + after);
                    ASSERT_EQ(read_with(GetParam(), b, 1024), plain_reading(b.bytes, b.from, b.end))
                        << "byte " << value << " in \"" << text << "\" after " << lead << " blanks";
                }
            }
        }
    }
}

// Tokens of 1 to 10 digits, sometimes with leading zeros, separated by runs of every kind of
// white space, and now and then a sign or another byte; about length bytes.
std::string random_text(std::mt19937& rng, std::size_t length, int strays_in) {
    const std::string spaces = " \t\n\r\v\f";
    const std::string others = std::string("-+x./:\x08\x0e\x1f\x80") + '\0';
    std::string text;
    while (text.size() < length) {
        const std::size_t gap = rng() % 5 == 0 ? rng() % 70 : 1 + rng() % 2;
        for (std::size_t g = 0; g < gap; ++g) text += spaces[rng() % spaces.size()];
        if (strays_in != 0 && rng() % strays_in == 0) text += others[rng() % others.size()];
        if (rng() % 8 == 0) text += std::string(rng() % 4, '0');
        const int digits =
            rng() % 10 == 0 ? 1 + static_cast<int>(rng() % 10) : 1 + static_cast<int>(rng() % 4);
        for (int d = 0; d < digits; ++d) text += static_cast<char>('0' + rng() % 10);
    }
    return text;
}

TEST_P(ReadAheadTest, AgreesWithAPlainReadingOfRandomText) {
    // From every place of a text (the bytes before it read as white space, whatever they are),
    // with all the room it needs.
    std::mt19937 rng(21);
    for (int round = 0; round < 3000; ++round) {
        const std::string text = random_text(rng, rng() % 400, round % 4 == 0 ? 0 : 40);
        const Buffered whole = in_buffer(text, "7 x"[round % 3]);
        const std::size_t from = whole.from + rng() % (text.size() + 1);
        const Buffered b = {whole.bytes, from, whole.end};
        ASSERT_EQ(read_with(GetParam(), b, 1024), plain_reading(b.bytes, b.from, b.end))
            << "round " << round << ": \"" << text << "\" from " << from - whole.from;
    }
}

TEST_P(ReadAheadTest, StopsBeforeABlockItHasNoRoomFor) {
    // Long texts and little room: the numbers read are the first of the plain reading's, and
    // when there are more, all but fewer than READ_AHEAD_BLOCK_NUMBERS of those that fit; only
    // white space lies between the last one read and where the reading stops, which is no later
    // than where the next one starts.
    std::mt19937 rng(22);
    for (int round = 0; round < 300; ++round) {
        const std::string text = random_text(rng, 2000 + rng() % 4000, 0) + " x";
        const Buffered b = in_buffer(text);
        const std::int32_t room = READ_AHEAD_BLOCK_NUMBERS + static_cast<std::int32_t>(rng() % 200);
        const Ahead plain = plain_reading(b.bytes, b.from, b.end);
        const Ahead got = read_with(GetParam(), b, room);
        const std::size_t n = got.values.size();
        ASSERT_LE(n, plain.values.size()) << "round " << round;
        ASSERT_TRUE(std::equal(got.values.begin(), got.values.end(), plain.values.begin()))
            << "round " << round;
        ASSERT_TRUE(std::equal(got.starts.begin(), got.starts.end(), plain.starts.begin()))
            << "round " << round;
        if (n < plain.values.size()) {
            ASSERT_GT(n, static_cast<std::size_t>(room - READ_AHEAD_BLOCK_NUMBERS))
                << "round " << round;
        }
        const std::uint32_t next = n < plain.starts.size() ? plain.starts[n] : plain.stop;
        ASSERT_LE(got.stop, next) << "round " << round;
        std::size_t last_end = n == 0 ? b.from : got.starts[n - 1];
        while (n != 0 && b.bytes[last_end] >= '0' && b.bytes[last_end] <= '9') ++last_end;
        ASSERT_GE(got.stop, last_end) << "round " << round;
        for (std::size_t i = last_end; i < got.stop; ++i) {
            ASSERT_TRUE(is_space(b.bytes[i])) << "round " << round;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, ReadAheadTest, testing::ValuesIn(read_ahead_kernels()),
                         read_ahead_path_name);

}  // namespace
