// A plain, byte-by-byte "%d" reading of text: the reference the number reader and the case loops
// are checked against, in the unit tests and the fuzz targets; and a plain reading of what the
// reader's bulk paths take of a text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "number_reader.h"

struct Scan {
    std::vector<std::int32_t> numbers;  // each number, in order
    ReadResult last;                    // what ended the reading: never ReadResult::number
};

// Reads numbers from the size bytes at data until the end, or until text that is not a number
// in the signed 32-bit range (last then says which of the two it is). Reads no stream, so it
// never returns read_error.
Scan scan_numbers(const void* data, std::size_t size);

// What one reading ahead gives, or should give (read_ahead.h): the numbers, where each starts (as
// an index of the text) and where the reading stopped.
struct AheadReading {
    std::vector<std::int32_t> values;
    std::vector<std::uint32_t> starts;
    std::uint32_t stop = 0;

    bool operator==(const AheadReading&) const = default;
};

// The plain reading ahead of text[from, end): token by token, each one of 1 to 8 digits followed
// by white space before end, up to the first that is not, with all the room it needs.
AheadReading plain_reading_ahead(const char* text, std::size_t from, std::size_t end);
