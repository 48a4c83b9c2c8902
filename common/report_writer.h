// Buffered writing of the programs' answer lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr std::size_t WRITE_BUFFER_SIZE = 1 << 16;

// Collects lines and hands them to a file descriptor or a stream in large pieces. Large: give it
// static storage.
struct ReportWriter {
    int descriptor = -1;          // written with write(2) when not -1
    std::FILE* stream = nullptr;  // otherwise, through stdio
    bool each_line = false;       // every line is handed over as soon as it is written
    std::size_t used = 0;
    int error_number = 0;  // errno of the first failed write, 0 if none
    char buffer[WRITE_BUFFER_SIZE] = {};
};

// Attaches the writer to an open file descriptor. With each_line (for a terminal, which shows
// each line when it is done, as line buffering would) every line is handed over as it is written;
// otherwise when the buffer is full, at writer_hand_over and at writer_flush.
void writer_attach(ReportWriter& writer, int descriptor, bool each_line);

// Attaches the writer to a stdio stream (an in-memory one, say), handed over when the buffer is
// full and at writer_flush.
void writer_attach(ReportWriter& writer, std::FILE* stream);

// Writes the size bytes at data to descriptor, riding out what a careful writer must: a write
// interrupted by a signal is retried, a non-blocking descriptor that takes no more now is waited
// for, a short write goes on from where it stopped. Returns 0, or the errno of the failure.
int write_all(int descriptor, const char* data, std::size_t size);

// Appends "Case <case_number>: maximum height = <height>\n".
void write_tower_report(ReportWriter& writer, std::int32_t case_number, std::int32_t height);

// Appends the report lines of cases first_case, first_case + 1, ..., first_case + cases - 1,
// with heights[0..cases-1], as write_tower_report would one by one.
// REQUIRES: first_case >= 0, cases >= 0 and first_case + cases - 1 <= INT32_MAX.
void write_tower_reports(ReportWriter& writer, std::int32_t first_case, std::int32_t cases,
                         const std::int32_t* heights);

// Appends "Case <case_number>: maximum height = <height>\n" for a height of any 64-bit value.
void write_tall_tower_report(ReportWriter& writer, std::int32_t case_number, std::int64_t height);

// Appends "  block <block>: base <long_side> x <short_side>, height <height>\n".
void write_tower_level(ReportWriter& writer, std::int32_t block, std::int32_t long_side,
                       std::int32_t short_side, std::int32_t height);

// Appends the length bytes of text as they are. REQUIRES: length <= WRITE_BUFFER_SIZE.
void write_text(ReportWriter& writer, const char* text, std::size_t length);

// Appends "<value>\n".
void write_number_line(ReportWriter& writer, std::int32_t value);

// Hands everything buffered to the output now. Returns false if any write so far failed;
// error_number then says why.
bool writer_hand_over(ReportWriter& writer);

// Hands everything buffered to the output and flushes a stream. Returns false if any write so far
// failed; error_number then says why.
bool writer_flush(ReportWriter& writer);
