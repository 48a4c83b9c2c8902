// The listing of counting_out --list on in-memory text: every ring the case loop would answer, with
// the line and column where it starts, however the input arrives and however long its white space
// runs; and the same end, message and place as the case loop on the same text.
#include "ring_list.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "counting_cases.h"
#include "memory_source.h"

namespace {

NumberReader reader;
ReportWriter writer;
BatchFailure failure;

// What a case loop wrote for text, then "finished" or its message after the place of the fault.
std::string run_loop(BatchLoop loop, const std::string& text,
                     const std::vector<std::size_t>& pieces, bool can_read_again) {
    MemorySource source;
    source.text = text;
    source.pieces = pieces;
    source.can_read_again = can_read_again;
    char* out_text = nullptr;
    std::size_t out_size = 0;
    std::FILE* out = open_memstream(&out_text, &out_size);
    reader_attach(reader, memory_source(source));
    writer_attach(writer, out);
    failure = {};
    const bool finished = loop(reader, writer, failure, nullptr);
    writer_flush(writer);
    std::fclose(out);
    std::string run(out_text, out_size);
    std::free(out_text);
    if (finished) return run + "finished";
    if (failure.read_error_number != 0) return run + "read error";
    const TextPosition at = reader_position(reader);
    return run + std::to_string(at.line) + ":" + std::to_string(at.column) + ": " + failure.message;
}

std::string list(const std::string& text, const std::vector<std::size_t>& pieces = {},
                 bool can_read_again = false) {
    return run_loop(run_ring_list_cases, text, pieces, can_read_again);
}

// The listing a plain reading gives: each number of the text with the line and column where it
// starts (the text holds rings of 2 or more and blanks of every kind; the listing stops at a 0,
// a 1, a word or a number past the 32-bit range).
std::string plain_list(const std::string& text) {
    std::string listing;
    std::uint64_t line = 1;
    std::uint64_t line_start = 0;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            line_start = ++i;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f') {
            ++i;
        } else {
            std::size_t end = i;
            while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
            if (end == i || text.compare(i, end - i, "0") == 0 ||
                text.compare(i, end - i, "1") == 0) {
                break;
            }
            if (end - i > 10 || std::stoll(text.substr(i, end - i)) > 2147483647) break;
            listing += text.substr(i, end - i) + " " + std::to_string(line) + ":" +
                       std::to_string(i - line_start + 1) + "\n";
            i = end;
        }
    }
    return listing;
}

TEST(RingList, ListsEachRingWithItsPlace) {
    struct Row {
        const char* label;
        std::string text;
        std::string listing;
    };
    const Row rows[] = {
        {"rings on lines of their own", "5\n6\n700000\n0\n", "5 1:1\n6 2:1\n700000 3:1\nfinished"},
        {"rings on one line", "  8 12\t20 0", "8 1:3\n12 1:5\n20 1:8\nfinished"},
        {"signs and leading zeros as a run reads them", "+008 -7 -0", "8 1:1\n-7 1:6\nfinished"},
        {"the smallest 32-bit ring", "-2147483648 0", "-2147483648 1:1\nfinished"},
        {"the same ring twice", "8\r\n8\r\n0", "8 1:1\n8 2:1\nfinished"},
        {"columns after carriage returns and form feeds", "\r\f\v9\n\t4 0",
         "9 1:4\n4 2:2\nfinished"},
        {"an empty batch", "", "finished"},
        {"nothing after the 0 is read", "7 0 x 1", "7 1:1\nfinished"},
        {"a word", "7\nabc 0", "7 1:1\n2:1: case 2: expected a ring size, found \"abc\""},
        {"a ring of 1", "7 1 0", "7 1:1\n1:3: case 2: a ring of 1 has no element 2"},
        {"out of range", "7\n  2147483648",
         "7 1:1\n2:3: case 2: ring size \"2147483648\" is out "
         "of the 32-bit range"},
        {"no terminating 0", "7 8\n",
         "7 1:1\n8 1:3\n2:1: input ends after case 2 without the "
         "terminating 0"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(list(row.text), row.listing) << row.label;
        // Byte by byte, as the slowest pipe delivers it.
        EXPECT_EQ(list(row.text, {1}), row.listing) << row.label << ", byte by byte";
    }
}

// Random files of rings with white space of every kind between them, now and then longer than the
// reader's buffer, ending at a 0 or at a fault: the places the plain count gives, and the end, the
// message and its place that the case loop gives, from a file and from a pipe in random pieces.
TEST(RingList, PlacesAndEndsAsTheCaseLoop) {
    std::mt19937 rng(32);
    const char* const blanks[] = {" ", "\n", "\r\n", "\t", "\v\f", "  \n\n "};
    const char* const endings[] = {"0", "0 junk", "0\n", "x", "1 0", "2147483648", "-", "", "\n"};
    for (int round = 0; round < 40; ++round) {
        std::string text;
        const int rings = 1 + static_cast<int>(rng() % (round < 30 ? 300 : 5000));
        for (int i = 0; i < rings; ++i) {
            text += std::to_string(2 + rng() % 300);
            const std::uint32_t gap = rng() % 1000;
            if (gap == 0) {
                // Longer than the buffer: more than one refill in one read.
                text += std::string(READ_BUFFER_SIZE + rng() % 5000, rng() % 2 ? '\n' : ' ');
            } else if (gap < 3) {
                text += std::string(READ_BUFFER_SIZE / 2 + rng() % 1000, '\n');
            } else {
                text += blanks[rng() % std::size(blanks)];
            }
        }
        text += endings[rng() % std::size(endings)];
        std::vector<std::size_t> pieces;
        if (round % 2 == 1) {
            for (int i = 0; i < 64; ++i) pieces.push_back(1 + rng() % 70000);
        }
        const bool file = round % 4 < 2;
        const std::string listing = list(text, pieces, file);
        const std::string run = run_loop(run_counting_cases, text, pieces, file);
        // The rings, then the same ending as the run after its answers, one a ring.
        const std::string places = plain_list(text);
        ASSERT_EQ(listing.substr(0, places.size()), places) << "round " << round;
        std::size_t run_end = 0;
        for (const char c : places) {
            if (c == '\n') run_end = run.find('\n', run_end) + 1;
        }
        ASSERT_EQ(listing.substr(places.size()), run.substr(run_end)) << "round " << round;
    }
}

TEST(RingList, ReportsAReadThatFails) {
    MemorySource source;
    source.text = "5 6 7 8";
    source.fail_after = 4;
    reader_attach(reader, memory_source(source));
    char* out_text = nullptr;
    std::size_t out_size = 0;
    std::FILE* out = open_memstream(&out_text, &out_size);
    writer_attach(writer, out);
    failure = {};
    EXPECT_FALSE(run_ring_list_cases(reader, writer, failure, nullptr));
    writer_flush(writer);
    std::fclose(out);
    EXPECT_EQ(std::string(out_text, out_size), "5 1:1\n6 1:3\n");
    std::free(out_text);
    EXPECT_NE(failure.read_error_number, 0);
}

}  // namespace
