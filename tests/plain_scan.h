// A plain, byte-by-byte "%d" reading of text: the reference the number reader and the case loops
// are checked against, in the unit tests and the fuzz targets.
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
