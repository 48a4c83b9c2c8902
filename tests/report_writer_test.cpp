// The report writer on an in-memory stream: every line format, every length of number; the tower
// report lines are the writer's longest and busiest lines.
#include "report_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tower_report.h"

namespace {

ReportWriter writer;  // large: static storage, as the programs keep it

// The writer attached to an in-memory stream; written() flushes it and returns what it wrote.
class ReportWriterTest : public testing::Test {
protected:
    void SetUp() override {
        stream = open_memstream(&text, &size);
        ASSERT_NE(stream, nullptr);
        writer_attach(writer, stream);
    }
    void TearDown() override {
        if (stream != nullptr) std::fclose(stream);
        std::free(text);
    }
    std::string written() {
        EXPECT_TRUE(writer_flush(writer));
        std::fflush(stream);
        return std::string(text, size);
    }

    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* stream = nullptr;
};

TEST_F(ReportWriterTest, WritesEveryLengthOfNumber) {
    // Every length on both sides of each power of 10, both signs, the extremes and random values.
    std::vector<std::int32_t> values = {0,
                                        -1,
                                        7,
                                        42,
                                        65536,
                                        1234567,
                                        std::numeric_limits<std::int32_t>::max(),
                                        std::numeric_limits<std::int32_t>::min()};
    for (std::int64_t power = 10; power <= 1000000000; power *= 10) {
        for (const std::int64_t v : {power - 1, power, power + 1}) {
            values.push_back(static_cast<std::int32_t>(v));
            values.push_back(static_cast<std::int32_t>(-v));
        }
    }
    std::mt19937 rng(3);
    for (int i = 0; i < 1000; ++i) values.push_back(static_cast<std::int32_t>(rng()));
    std::string expected;
    for (const std::int32_t v : values) {
        write_number_line(writer, v);
        write_tower_report(writer, v, v / 3);
        expected += std::to_string(v) + "\n";
        expected +=
            "Case " + std::to_string(v) + ": maximum height = " + std::to_string(v / 3) + "\n";
    }
    EXPECT_EQ(written(), expected);
}

TEST_F(ReportWriterTest, WritesHeightsOfEveryLengthIn64Bits) {
    // Towers pass the 32-bit range: heights of every length up to the 64-bit extremes, both
    // signs, one line at a time and as a run.
    std::vector<std::int64_t> heights = {0, std::numeric_limits<std::int64_t>::max(),
                                         std::numeric_limits<std::int64_t>::min()};
    std::int64_t power = 1;
    for (int digits = 1; digits <= 18; ++digits) {
        power *= 10;
        for (const std::int64_t v : {power - 1, power, power + 1}) {
            heights.push_back(v);
            heights.push_back(-v);
        }
    }
    const std::int32_t cases = static_cast<std::int32_t>(heights.size());
    std::string expected;
    for (std::int32_t i = 0; i < cases; ++i) {
        expected += "Case " + std::to_string(i + 1) +
                    ": maximum height = " + std::to_string(heights[i]) + "\n";
    }
    for (std::int32_t i = 0; i < cases; ++i) write_tower_report(writer, i + 1, heights[i]);
    write_tower_reports(writer, 1, cases, heights.data());
    EXPECT_EQ(written(), expected + expected);
}

TEST_F(ReportWriterTest, HandsOverLongOutputWhole) {
    std::string expected;
    for (std::int32_t i = 1; i <= 20000; ++i) {
        write_tower_report(writer, i, i * 37);
        expected +=
            "Case " + std::to_string(i) + ": maximum height = " + std::to_string(i * 37) + "\n";
    }
    EXPECT_EQ(written(), expected);
}

TEST_F(ReportWriterTest, WritesCaseNumbersOfEveryLengthInAnyOrder) {
    // Case numbers one after another, across every carry of a digit, and out of order.
    const std::int32_t numbers[] = {0,      1,       9, 10,         99,         100,
                                    999999, 1000000, 5, 2147483646, 2147483647, -3,
                                    -2,     -1,      0, 1,          1999999999, 2000000000};
    std::string expected;
    for (const std::int32_t n : numbers) {
        write_tower_report(writer, n, 7);
        expected += "Case " + std::to_string(n) + ": maximum height = 7\n";
    }
    EXPECT_EQ(written(), expected);
}

TEST_F(ReportWriterTest, WritesRunsOfCaseNumbersAsOneByOne) {
    // Runs across every carry of a digit, into a new digit, up to the last that the counted digits
    // hold and past it, with heights of every sign and length.
    const struct {
        std::int32_t first;
        std::int32_t cases;
    } runs[] = {{0, 12},       {1, 1},         {7, 300},         {95, 10},
                {9990, 20},    {999990, 20},   {99999990, 9},    {99999990, 10},
                {99999999, 3}, {100000000, 2}, {2147483600, 48}, {5, 0}};
    std::mt19937_64 rng(11);
    std::string expected;
    for (const auto& run : runs) {
        std::vector<std::int64_t> heights(static_cast<std::size_t>(run.cases));
        for (std::int64_t& h : heights) h = static_cast<std::int64_t>(rng()) >> (rng() % 64);
        if (run.cases > 1) heights[1] = std::numeric_limits<std::int64_t>::min();
        write_tower_reports(writer, run.first, run.cases, heights.data());
        for (std::int32_t i = 0; i < run.cases; ++i) {
            expected += "Case " + std::to_string(run.first + i) +
                        ": maximum height = " + std::to_string(heights[i]) + "\n";
        }
    }
    EXPECT_EQ(written(), expected);
}

}  // namespace
