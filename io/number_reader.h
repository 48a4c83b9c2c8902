// Reading signed 32-bit decimal numbers from a stream, the way "%d" reads them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// What one call of read_number found.
enum class ReadResult {
    number,        // a number in the signed 32-bit range
    end_of_input,  // only white space was left
    not_a_number,  // text that does not start with digits (after an optional sign)
    out_of_range,  // digits whose value does not fit in 32 bits
    read_error,    // the stream failed; error_number says why
};

constexpr std::size_t READ_BUFFER_SIZE = 1 << 18;
constexpr std::size_t FOUND_TEXT_SIZE = 24;

// A buffered reader over one stream. Large: give it static storage.
struct NumberReader {
    std::FILE* stream = nullptr;
    std::size_t pos = 0;  // next unread byte in buffer
    std::size_t end = 0;  // bytes in buffer; buffer[end] is always '\0'
    bool stream_done = false;
    int error_number = 0;                // errno of a failed read, 0 if none
    char found[FOUND_TEXT_SIZE] = {};    // the offending text of the last failure, printable
    // Bytes past the '\0' are slack, so that 8 bytes can always be looked at together.
    char buffer[READ_BUFFER_SIZE + 16] = {};
};

// Attaches the reader to an open stream and forgets anything buffered before.
void reader_attach(NumberReader& reader, std::FILE* stream);

// Skips white space (blank, tab, line break, carriage return, vertical tab, form feed), then reads
// an optional '+' or '-' and decimal digits; the number ends at the first non-digit, which stays
// unread. On not_a_number and out_of_range, reader.found holds the start of the offending text.
// Never reads past the end of the number it returns.
ReadResult read_number(NumberReader& reader, std::int32_t& value);
