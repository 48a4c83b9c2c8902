// The number reader on in-memory text: what "%d" accepts, what it refuses, and numbers that
// straddle the reader's buffer.
#include "number_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "memory_source.h"
#include "plain_scan.h"
#include "read_ahead_paths.h"

namespace {

NumberReader reader;

struct Outcome {
    std::vector<std::int32_t> numbers;
    ReadResult last;
    std::string found;
    std::string position;  // line:column of where the last read looked
};

// Reads numbers from the source until the first result that is not a number.
Outcome read_all(MemorySource& source) {
    reader_attach(reader, memory_source(source));
    Outcome out;
    std::int32_t value = 0;
    while ((out.last = read_number(reader, value)) == ReadResult::number) {
        out.numbers.push_back(value);
    }
    out.found = reader.found;
    const TextPosition at = reader_position(reader);
    out.position = std::to_string(at.line) + ":" + std::to_string(at.column);
    return out;
}

// The same for text that arrives all at once.
Outcome read_all(const std::string& text) {
    MemorySource source;
    source.text = text;
    return read_all(source);
}

struct Accepted {
    const char* label;
    std::string text;
    std::vector<std::int32_t> numbers;
};

TEST(NumberReader, ReadsWhatPercentDReads) {
    const Accepted rows[] = {
        {"empty", "", {}},
        {"white space only", " \t\n\r\v\f ", {}},
        {"one number", "42", {42}},
        {"every kind of white space", "1\t2\n3\r4\v5\f6 7", {1, 2, 3, 4, 5, 6, 7}},
        {"signs", "+5 -5 -0 +0", {5, -5, 0, 0}},
        {"leading zeros", "007 -0010", {7, -10}},
        {"32-bit limits", "2147483647 -2147483648", {2147483647, -2147483648}},
        {"limits behind leading zeros", "0002147483647", {2147483647}},
        {"trailing white space", "3 \n\n", {3}},
    };
    for (const Accepted& row : rows) {
        Outcome out = read_all(row.text);
        EXPECT_EQ(out.numbers, row.numbers) << row.label;
        EXPECT_EQ(out.last, ReadResult::end_of_input) << row.label;
    }
}

struct Refused {
    const char* label;
    std::string text;
    std::vector<std::int32_t> numbers_before;
    ReadResult result;
    std::string found;
    std::string position;
};

TEST(NumberReader, RefusesWhatIsNotANumber) {
    const std::string long_token(5000, 'x');
    const Refused rows[] = {
        {"a word", "abc", {}, ReadResult::not_a_number, "abc", "1:1"},
        {"a lone minus", "1 - 2", {1}, ReadResult::not_a_number, "-", "1:3"},
        {"a lone plus at the end", "1\n +", {1}, ReadResult::not_a_number, "+", "2:2"},
        {"a sign before a letter", "-x", {}, ReadResult::not_a_number, "-x", "1:1"},
        {"two signs", "\n\n--1", {}, ReadResult::not_a_number, "--1", "3:1"},
        {"digits run into a word", "12abc", {12}, ReadResult::not_a_number, "abc", "1:3"},
        {"a decimal point", "1.5", {1}, ReadResult::not_a_number, ".5", "1:2"},
        {"other bytes as escapes, a backslash and a quote behind one",
         "\x01\x7f"
         "a\\\"\xff",
         {},
         ReadResult::not_a_number,
         "\\x01\\x7Fa\\\\\\\"\\xFF",
         "1:1"},
        {"a long token, cut",
         "7\t" + long_token,
         {7},
         ReadResult::not_a_number,
         std::string(FOUND_TOKEN_BYTES, 'x') + "...",
         "1:3"},
        {"a token just short enough to be whole",
         std::string(FOUND_TOKEN_BYTES, 'x'),
         {},
         ReadResult::not_a_number,
         std::string(FOUND_TOKEN_BYTES, 'x'),
         "1:1"},
        {"one past the largest", "2147483648", {}, ReadResult::out_of_range, "2147483648", "1:1"},
        {"one below the smallest",
         "-2147483649",
         {},
         ReadResult::out_of_range,
         "-2147483649",
         "1:1"},
        {"far out of range",
         "1 99999999999999999999999",
         {1},
         ReadResult::out_of_range,
         "99999999999999999999999",
         "1:3"},
        {"the end of the input", "1 2\n3\n", {1, 2, 3}, ReadResult::end_of_input, "", "3:1"},
    };
    for (const Refused& row : rows) {
        Outcome out = read_all(row.text);
        EXPECT_EQ(out.numbers, row.numbers_before) << row.label;
        EXPECT_EQ(out.last, row.result) << row.label;
        EXPECT_EQ(out.found, row.found) << row.label;
        EXPECT_EQ(out.position, row.position) << row.label;
    }
}

TEST(NumberReader, ReadsNumbersAcrossBufferRefills) {
    // Numbers of every length land on every offset of a refill boundary.
    std::string text;
    std::vector<std::int32_t> expected;
    for (std::int32_t i = 0; text.size() < 3 * READ_BUFFER_SIZE; ++i) {
        std::int32_t value = (i * 7919) % 2000003 - 1000000;
        text += std::to_string(value);
        text += (i % 5 == 0) ? "\n" : " ";
        expected.push_back(value);
    }
    Outcome out = read_all(text);
    EXPECT_EQ(out.last, ReadResult::end_of_input);
    EXPECT_EQ(out.numbers, expected);
}

// Runs of white space of every kind, signs, leading zeros, numbers of every length and, in every
// other text, a stray byte; length bytes or a little more.
std::string random_text(std::mt19937& rng, std::size_t length, bool stray) {
    const std::string spaces = " \t\n\r\v\f";
    // Bytes next to the edges of the digit and white space classes, and a few others.
    const std::string others = std::string("-+x./:\x08\x0e\x1f!") + '\0';
    std::string text;
    while (text.size() < length) {
        const std::size_t gap = rng() % 4 == 0 ? rng() % 40 : 1 + rng() % 2;
        for (std::size_t g = 0; g < gap; ++g) text += spaces[rng() % spaces.size()];
        if (rng() % 5 == 0) text += "+-"[rng() % 2];
        if (rng() % 6 == 0) text += std::string(rng() % 12, '0');
        const int digits = 1 + static_cast<int>(rng() % 10);
        for (int d = 0; d < digits; ++d) text += static_cast<char>('0' + rng() % 10);
    }
    if (stray) text.insert(rng() % text.size(), 1, others[rng() % others.size()]);
    return text;
}

TEST(NumberReader, AgreesWithAPlainReadingOfRandomText) {
    // On both sides of the buffer's refills.
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round) {
        const std::size_t length = round < 290 ? 200 : 2 * READ_BUFFER_SIZE;
        const std::string text = random_text(rng, length, round % 2 == 0);
        const Scan expected = scan_numbers(text.data(), text.size());
        const Outcome got = read_all(text);
        ASSERT_EQ(got.numbers, expected.numbers) << "round " << round;
        ASSERT_EQ(got.last, expected.last) << "round " << round;
    }
}

TEST(NumberReader, ReadsManyNumbersAtOnceAsOneByOne) {
    // read_numbers with a random count per call, as the case loops call it, on random text: the
    // same numbers, and the same end, as the plain reading.
    std::mt19937 rng(11);
    std::vector<std::int32_t> values(64);
    for (int round = 0; round < 300; ++round) {
        const std::size_t length = round < 295 ? 300 : 2 * READ_BUFFER_SIZE;
        const std::string text = random_text(rng, length, round % 3 == 0);
        const Scan expected = scan_numbers(text.data(), text.size());
        MemorySource source;
        source.text = text;
        reader_attach(reader, memory_source(source));
        std::vector<std::int32_t> got;
        ReadResult result = ReadResult::number;
        while (result == ReadResult::number) {
            const std::int32_t count = 1 + static_cast<std::int32_t>(rng() % values.size());
            const std::int32_t read = read_numbers(reader, values.data(), count, result);
            ASSERT_TRUE(read == count || result != ReadResult::number) << "round " << round;
            got.insert(got.end(), values.begin(), values.begin() + read);
        }
        ASSERT_EQ(got, expected.numbers) << "round " << round;
        ASSERT_EQ(result, expected.last) << "round " << round;
    }
}

// What one read of a count and its numbers gave.
struct CountedRead {
    ReadResult count_result;
    std::int32_t count;
    std::vector<std::int32_t> values;
    ReadResult values_result;

    bool operator==(const CountedRead&) const = default;
};

void PrintTo(const CountedRead& r, std::ostream* out) {
    *out << "count " << r.count << " (" << static_cast<int>(r.count_result) << "), "
         << r.values.size() << " values (" << static_cast<int>(r.values_result) << ")";
}

// Reads one case as the tower case loop does: a count and its 3 numbers per count at once with
// read_counted on path (most counts at a time), or else one by one, with read_number and then
// read_numbers.
CountedRead read_case(const ReadAheadPath* path, std::int32_t most,
                      std::vector<std::int32_t>& values) {
    CountedRead r{ReadResult::number, 0, {}, ReadResult::number};
    if (path != nullptr) {
        const CountedValues counted = read_counted(reader, most, 3, values.data());
        r.count_result = counted.count_result;
        r.count = counted.count;
        r.values.assign(counted.values, counted.values + counted.read);
        r.values_result = counted.values_result;
    } else {
        r.count_result = read_number(reader, r.count);
        if (r.count_result == ReadResult::number && r.count > 0 && r.count <= most) {
            const std::int32_t got =
                read_numbers(reader, values.data(), 3 * r.count, r.values_result);
            r.values.assign(values.begin(), values.begin() + got);
        }
    }
    return r;
}

// Reads text, handed out in pieces (the whole of it at once when there are none), a case at a
// time (read_case). With short_tries, as the case loop reads while it holds answers: each case
// first in a try on the buffered bytes alone and, when that runs short, once more after the
// rewind, counting those in short_tries; a try that asks the source for more fails the test.
// Returns every read and, after the last, the offending text and the position of the token last
// looked at.
std::pair<std::vector<CountedRead>, std::string> read_cases(const std::string& text,
                                                            const std::vector<std::size_t>& pieces,
                                                            const ReadAheadPath* path,
                                                            std::int32_t most,
                                                            int* short_tries = nullptr) {
    MemorySource source;
    source.text = text;
    source.pieces = pieces;
    reader_attach(reader, memory_source(source));
    if (path != nullptr) reader.read_ahead = path->read_ahead;
    std::vector<CountedRead> reads;
    std::vector<std::int32_t> values(3 * most);
    for (;;) {
        CountedRead r;
        if (short_tries == nullptr) {
            r = read_case(path, most, values);
        } else {
            const std::size_t asked = source.reads;
            const ReaderMark mark = reader_try_buffered(reader);
            r = read_case(path, most, values);
            EXPECT_EQ(source.reads, asked) << "a try asked its source for more";
            if (reader_end_try(reader, mark)) {
                ++*short_tries;
                r = read_case(path, most, values);
            }
        }
        reads.push_back(r);
        if (r.count_result != ReadResult::number || r.count == 0 ||
            r.values_result != ReadResult::number) {
            const TextPosition at = reader_position(reader);
            return {reads, std::string(reader.found) + " at " + std::to_string(at.line) + ":" +
                               std::to_string(at.column)};
        }
    }
}

class CountedReadTest : public testing::TestWithParam<ReadAheadPath> {};

TEST_P(CountedReadTest, ReadsACountAndItsNumbersAsReadNumberThenReadNumbersWould) {
    // Counts (some negative, 0 or above the limit) each followed by 3 numbers per count, in
    // random text that may hold a stray byte, read by both ways, in the same random pieces; the
    // same reads, the same offending text and the same position of the fault. The same again
    // with every case read first in a try on the buffered bytes alone and, where the case goes on
    // past them, again after the rewind, as the case loops read while they hold answers: no try
    // asks the source for more, and many run short (a number, a sign or a count cut by the end
    // of a piece).
    constexpr std::int32_t MOST = 5;
    std::mt19937 rng(17);
    int short_tries = 0;
    for (int round = 0; round < 300; ++round) {
        std::string text;
        for (int c = 0; c < 40; ++c) {
            const int count = static_cast<int>(rng() % 9) - 2;
            text += (rng() % 4 == 0 ? "\n  " : " ") + std::to_string(count);
            for (int v = 0; v < 3 * count; ++v) text += random_text(rng, 1, false);
        }
        if (round % 3 == 0) text.insert(rng() % text.size(), 1, "x-+"[rng() % 3]);
        std::vector<std::size_t> pieces;
        for (int i = 0; i < 16; ++i) pieces.push_back(1 + rng() % 200);
        const auto plain = read_cases(text, pieces, nullptr, MOST);
        ASSERT_EQ(read_cases(text, pieces, &GetParam(), MOST), plain) << "round " << round;
        ASSERT_EQ(read_cases(text, pieces, &GetParam(), MOST, &short_tries), plain)
            << "round " << round << ", in tries";
    }
    EXPECT_GT(short_tries, 100);
}

TEST_P(CountedReadTest, ReadsLongRunsOfCasesAsReadNumberThenReadNumbersWould) {
    // Many cases of 1 to 8 blocks, now and then one that the bulk paths leave to the reader (a
    // sign, leading zeros, a 32-bit limit, a negative count), and at a random place a fault or
    // the end: whole, in small pieces, in large ones, and past two buffers' worth of bytes.
    constexpr std::int32_t MOST = 8;
    std::mt19937 rng(23);
    const std::string spaces = " \t\n\r\v\f";
    const char* const odd[] = {"-7", "+7", "000000000012", "2147483647", "-2147483648", "007"};
    const char* const ends[] = {"0", "0 5", "x", "-", "2147483648", "9 1 2", ""};
    for (int round = 0; round < 60; ++round) {
        const int cases = round < 54 ? 1 + static_cast<int>(rng() % 300) : 60000;
        std::string text;
        const auto space = [&] {
            text += rng() % 3 == 0 ? std::string(1 + rng() % 70, spaces[rng() % spaces.size()])
                                   : std::string(1, spaces[rng() % 3]);
        };
        for (int c = 0; c < cases; ++c) {
            const int count = rng() % 40 == 0 ? -static_cast<int>(rng() % 3) : 1 + rng() % MOST;
            space();
            text += std::to_string(count);
            for (int v = 0; v < 3 * count; ++v) {
                space();
                text += rng() % 30 == 0 ? odd[rng() % std::size(odd)]
                                        : std::to_string(1 + rng() % (rng() % 2 ? 100 : 99999999));
            }
        }
        space();
        text += ends[rng() % std::size(ends)];
        if (round % 4 == 1) text += "\n";
        std::vector<std::size_t> pieces;
        if (round % 3 == 1) {
            for (int i = 0; i < 64; ++i) pieces.push_back(1 + rng() % 300);
        } else if (round % 3 == 2) {
            for (int i = 0; i < 64; ++i) pieces.push_back(1 + rng() % 100000);
        }
        ASSERT_EQ(read_cases(text, pieces, &GetParam(), MOST),
                  read_cases(text, pieces, nullptr, MOST))
            << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(, CountedReadTest, testing::ValuesIn(read_ahead_paths()),
                         read_ahead_path_name);

TEST(NumberReader, ClassifiesBytesAlikeOnEveryProcessor) {
    // The bytes of every value at every place of a window, and random masks: the processor's
    // own mask instruction, where there is one, and the generic one agree.
    using namespace number_chunks;
    for (int value = 0; value < 256; ++value) {
        for (int at = 0; at < 16; ++at) {
            char window[16];
            std::memset(window, 'x', sizeof window);
            window[at] = static_cast<char>(value);
            const ByteClasses classes = classify_16(window);
            const bool digit = value >= '0' && value <= '9';
            const bool space = value == ' ' || (value >= '\t' && value <= '\r');
            EXPECT_EQ(classes.digits, digit ? 1u << at : 0u) << value << " at " << at;
            EXPECT_EQ(classes.spaces, space ? 1u << at : 0u) << value << " at " << at;
        }
    }
    std::mt19937 rng(12);
    for (int round = 0; round < 1000; ++round) {
        Bytes16 mask;
        for (int i = 0; i < 16; ++i) mask[i] = rng() % 2 ? 0xff : 0;
        ASSERT_EQ(mask_bits(mask), mask_bits_generic(mask)) << "round " << round;
    }
}

TEST(NumberReader, CountsLeadingWhiteSpaceEightBytesAtATime) {
    // Every byte value after every run of white space, and random runs of white space and other
    // bytes (those next to the white space among them): the count is that of is_space one byte
    // at a time.
    using namespace number_chunks;
    const auto one_at_a_time = [](const char* p) {
        int count = 0;
        while (count < 8 && is_space(p[count])) ++count;
        return count;
    };
    for (int value = 0; value < 256; ++value) {
        for (int at = 0; at < 8; ++at) {
            char bytes[8];
            std::memset(bytes, value % 2 != 0 ? ' ' : '\t', sizeof bytes);
            bytes[at] = static_cast<char>(value);
            EXPECT_EQ(leading_spaces(bytes), one_at_a_time(bytes)) << value << " at " << at;
        }
    }
    static constexpr char SOME[] = {' ',    '\t', '\n', '\v', '\f',   '\r',   '\b',   '\x0e',
                                    '\x1f', '!',  '\0', '0',  '\xa0', '\x89', '\x8d', '\xff'};
    std::mt19937 rng(13);
    for (int round = 0; round < 20000; ++round) {
        char bytes[8];
        for (char& byte : bytes) byte = SOME[rng() % sizeof SOME];
        ASSERT_EQ(leading_spaces(bytes), one_at_a_time(bytes)) << "round " << round;
    }
}

TEST(NumberReader, ConvertsFourNumbersAtOnceAsOneByOne) {
    // Runs of 1 to 8 random digits as the blocks hand them over (zero bytes before the digits):
    // the processor's own multiply-and-add, where there is one, and the generic lanes give what
    // the one-by-one conversion gives.
    using namespace number_chunks;
    std::mt19937 rng(14);
    for (int round = 0; round < 2000; ++round) {
        std::uint64_t in_memory[4];
        std::int32_t expected[4];
        for (int n = 0; n < 4; ++n) {
            char bytes[8] = {};
            const int digits = 1 + static_cast<int>(rng() % 8);
            for (int d = 8 - digits; d < 8; ++d) bytes[d] = static_cast<char>(rng() % 10);
            std::memcpy(&in_memory[n], bytes, sizeof bytes);
            expected[n] = static_cast<std::int32_t>(eight_digits_value(load_little_endian(bytes)));
        }
        const Digits2 first = {in_memory[0], in_memory[1]};
        const Digits2 second = {in_memory[2], in_memory[3]};
        const Values4 fast = eight_digits_values(first, second);
        const Values4 generic = eight_digits_values_generic(first, second);
        for (int n = 0; n < 4; ++n) {
            ASSERT_EQ(fast[n], expected[n]) << "round " << round << ", number " << n;
            ASSERT_EQ(generic[n], expected[n]) << "round " << round << ", number " << n;
        }
    }
}

TEST(NumberReader, NamesATokenReadEarlierAgain) {
    // Numbers read one after another, in pieces or whole, where a file has them; naming an
    // earlier one's token again gives the place it had when it was read, however many numbers
    // came after it in the buffered bytes.
    struct Row {
        const char* label;
        std::string text;
        std::vector<std::size_t> pieces;
        bool can_read_again;
    };
    const std::string far(3 * READ_BUFFER_SIZE / 2, ' ');
    const Row rows[] = {
        {"whole, on several lines", "5\n  17 -3\r\n\n 40 +2 8 0\n", {}, false},
        {"in pieces of a few bytes", "5\n  17 -3\r\n\n 40 +2 8 0\n", {3, 5, 2}, false},
        {"after refills, lines counted as they went",
         far + "\n5\n17 -3\n\n 40 +2 8 0\n",
         {},
         false},
        {"after refills, lines counted again", far + "\n5\n17 -3\n\n 40 +2 8 0\n", {}, true},
    };
    for (const Row& row : rows) {
        MemorySource source;
        source.text = row.text;
        source.pieces = row.pieces;
        source.can_read_again = row.can_read_again;
        reader_attach(reader, memory_source(source));
        std::vector<std::uint64_t> offsets;
        std::vector<std::string> places;
        for (int i = 0; i < 7; ++i) {
            std::int32_t value = 0;
            ASSERT_EQ(read_number(reader, value), ReadResult::number) << row.label;
            offsets.push_back(reader_token_offset(reader));
            const TextPosition at = reader_position(reader);
            places.push_back(std::to_string(at.line) + ":" + std::to_string(at.column));
        }
        // Those whose first byte no refill has let go of since, as a case loop names them.
        int named = 0;
        for (std::size_t i = 0; i < offsets.size(); ++i) {
            if (offsets[i] < reader.passed_bytes) continue;
            ++named;
            reader_name_token(reader, offsets[i]);
            const TextPosition at = reader_position(reader);
            EXPECT_EQ(std::to_string(at.line) + ":" + std::to_string(at.column), places[i])
                << row.label << ", number " << i;
            EXPECT_EQ(reader_token_offset(reader), offsets[i]) << row.label << ", number " << i;
        }
        EXPECT_GE(named, row.pieces.empty() ? 7 : 1) << row.label;
    }
}

TEST(NumberReader, ReadsANumberLongerThanTheBuffer) {
    std::string zeros(READ_BUFFER_SIZE + 100, '0');
    Outcome out = read_all("-" + zeros + "17 " + zeros + "2147483648");
    EXPECT_EQ(out.numbers, std::vector<std::int32_t>{-17});
    EXPECT_EQ(out.last, ReadResult::out_of_range);
    EXPECT_EQ(out.found, std::string(FOUND_TOKEN_BYTES, '0') + "...");
    EXPECT_EQ(out.position, "1:" + std::to_string(READ_BUFFER_SIZE + 100 + 5));
}

TEST(NumberReader, FindsTheLineOfAFaultInBytesItLetGoOf) {
    // Faults past several refills, after many lines: the same line and column whether the lines
    // were counted as the bytes were let go of or, for a source that hands them out again (a
    // file, text in memory), only once the position is asked for.
    std::string lines;
    for (int i = 0; lines.size() < 3 * READ_BUFFER_SIZE; ++i) {
        lines += std::to_string(i) + (i % 7 == 0 ? "\r\n" : i % 3 == 0 ? "\n\n" : " ");
    }
    const std::string zeros(READ_BUFFER_SIZE + 100, '0');
    const Refused rows[] = {
        {"text after many lines", lines + " x", {}, ReadResult::not_a_number, "x", ""},
        {"a long token across refills",
         lines + zeros + "2147483648",
         {},
         ReadResult::out_of_range,
         std::string(FOUND_TOKEN_BYTES, '0') + "...",
         ""},
        {"the end of the input", lines + "\n\n", {}, ReadResult::end_of_input, "", ""},
    };
    char path[] = "/tmp/number-reader-test-XXXXXX";
    const int descriptor = mkstemp(path);
    ASSERT_GE(descriptor, 0);
    for (const Refused& row : rows) {
        const Outcome counted = read_all(row.text);
        EXPECT_EQ(counted.last, row.result) << row.label;
        EXPECT_EQ(counted.found, row.found) << row.label;
        MemorySource source;
        source.text = row.text;
        source.pieces = {1000, 70000, 3};
        source.can_read_again = true;
        const Outcome again = read_all(source);
        EXPECT_EQ(again.found, counted.found) << row.label;
        EXPECT_EQ(again.position, counted.position) << row.label;
        // A file, read again with pread(2) from where it stood when attached.
        ASSERT_EQ(ftruncate(descriptor, 0), 0);
        ASSERT_EQ(pwrite(descriptor, "skip", 4, 0), 4);
        ASSERT_EQ(pwrite(descriptor, row.text.data(), row.text.size(), 4),
                  static_cast<ssize_t>(row.text.size()));
        ASSERT_EQ(lseek(descriptor, 4, SEEK_SET), 4);
        reader_attach(reader, descriptor);
        std::int32_t value = 0;
        ReadResult last;
        while ((last = read_number(reader, value)) == ReadResult::number) {
        }
        const TextPosition at = reader_position(reader);
        EXPECT_EQ(last, row.result) << row.label;
        EXPECT_EQ(std::to_string(at.line) + ":" + std::to_string(at.column), counted.position)
            << row.label;
    }
    close(descriptor);
    unlink(path);
}

TEST(NumberReader, ReportsAStreamThatCannotBeRead) {
    std::FILE* folder = std::fopen(".", "r");
    ASSERT_NE(folder, nullptr);
    reader_attach(reader, fileno(folder));
    std::int32_t value = 0;
    EXPECT_EQ(read_number(reader, value), ReadResult::read_error);
    EXPECT_NE(reader.error_number, 0);
    std::fclose(folder);
}

TEST(NumberReader, ReadsTheSameHoweverTheInputArrives) {
    // Random text handed out in random pieces, from single bytes up: the same numbers, the same
    // end and the same quote of the offending text as when it arrives all at once.
    std::mt19937 rng(13);
    for (int round = 0; round < 400; ++round) {
        const std::size_t length = round < 390 ? 300 : 2 * READ_BUFFER_SIZE;
        const std::string text = random_text(rng, length, round % 2 == 0);
        const Outcome whole = read_all(text);
        MemorySource source;
        source.text = text;
        for (int i = 0; i < 64; ++i) {
            source.pieces.push_back(rng() % 3 == 0 ? 1 : 1 + rng() % (round < 390 ? 40 : 70000));
        }
        source.can_read_again = round % 2 == 1;
        const Outcome pieces = read_all(source);
        ASSERT_EQ(pieces.numbers, whole.numbers) << "round " << round;
        ASSERT_EQ(pieces.last, whole.last) << "round " << round;
        ASSERT_EQ(pieces.found, whole.found) << "round " << round;
        ASSERT_EQ(pieces.position, whole.position) << "round " << round;
    }
}

struct FailedRead {
    const char* label;
    std::string text;
    std::vector<std::size_t> pieces;
    std::size_t fail_after;  // bytes handed out before the read that fails
    std::vector<std::int32_t> numbers;
    ReadResult last;
};

TEST(NumberReader, ReadsEveryByteThatArrivedBeforeAFailedRead) {
    const FailedRead rows[] = {
        {"1 byte, 7 bytes, then the error: a number cut by it is none",
         "12 345 6789 0",
         {1, 7},
         8,
         {12, 345},
         ReadResult::read_error},
        {"a whole batch before the error",
         "1\n1 2 3\n0\n",
         {},
         10,
         {1, 1, 2, 3, 0},
         ReadResult::read_error},
        {"the error after a number and its white space", "5 ", {}, 2, {5}, ReadResult::read_error},
        {"the error right after a sign", "7 -", {}, 3, {7}, ReadResult::read_error},
        {"the error in the middle of a long number",
         "0000000000000123",
         {3},
         9,
         {},
         ReadResult::read_error},
        {"text before the error is still refused as text",
         "1 x",
         {},
         3,
         {1},
         ReadResult::not_a_number},
        {"without an error the input's end ends the number",
         "42",
         {1},
         SIZE_MAX,
         {42},
         ReadResult::end_of_input},
    };
    for (const FailedRead& row : rows) {
        MemorySource source;
        source.text = row.text;
        source.pieces = row.pieces;
        source.fail_after = row.fail_after;
        const Outcome out = read_all(source);
        EXPECT_EQ(out.numbers, row.numbers) << row.label;
        EXPECT_EQ(out.last, row.last) << row.label;
        if (row.last == ReadResult::read_error) {
            EXPECT_EQ(reader.error_number, EIO) << row.label;
        }
    }
}

TEST(NumberReader, AsksForNoMoreThanItNeeds) {
    // Once the byte after a number is in, the number is returned without another read: a writer
    // that keeps the input open after its last number never makes the reader wait.
    MemorySource source;
    source.text = "1\n1 2 3\n0\n";
    source.pieces = {10};
    reader_attach(reader, memory_source(source));
    std::int32_t value = 0;
    for (const std::int32_t expected : {1, 1, 2, 3, 0}) {
        ASSERT_EQ(read_number(reader, value), ReadResult::number);
        EXPECT_EQ(value, expected);
    }
    EXPECT_EQ(source.reads, 1u);
}

}  // namespace
