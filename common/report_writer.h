// Buffered writing of the programs' answer lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr std::size_t WRITE_BUFFER_SIZE = 1 << 16;

// Collects lines and hands them to a stream in large pieces. Large: give it static storage.
struct ReportWriter {
    std::FILE* stream = nullptr;
    std::size_t used = 0;
    int error_number = 0;  // errno of the first failed write, 0 if none
    char buffer[WRITE_BUFFER_SIZE] = {};
};

void writer_attach(ReportWriter& writer, std::FILE* stream);

// Appends "Case <case_number>: maximum height = <height>\n".
void write_tower_report(ReportWriter& writer, std::int32_t case_number, std::int32_t height);

// Appends "Case <case_number>: maximum height = <height>\n" for a height of any 64-bit value.
void write_tall_tower_report(ReportWriter& writer, std::int32_t case_number, std::int64_t height);

// Appends "  block <block>: base <long_side> x <short_side>, height <height>\n".
void write_tower_level(ReportWriter& writer, std::int32_t block, std::int32_t long_side,
                       std::int32_t short_side, std::int32_t height);

// Appends the length bytes of text as they are. REQUIRES: length <= WRITE_BUFFER_SIZE.
void write_text(ReportWriter& writer, const char* text, std::size_t length);

// Appends "<value>\n".
void write_number_line(ReportWriter& writer, std::int32_t value);

// Hands everything buffered to the stream and flushes it. Returns false if any write so far
// failed; error_number then says why.
bool writer_flush(ReportWriter& writer);
