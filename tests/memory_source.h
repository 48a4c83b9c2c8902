// A byte source over text in memory for the reader: hands the text out in the pieces a test asks
// for and may fail part way, as a slow or failing input would.
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "number_reader.h"

struct MemorySource {
    std::string text;
    // The sizes of the successive reads, the last one repeating; empty: as much as asked for.
    std::vector<std::size_t> pieces;
    // The first read once this many bytes have been handed out fails with EIO; never by default.
    std::size_t fail_after = std::numeric_limits<std::size_t>::max();
    // Whether the source hands out its bytes again when the reader asks (as a regular file does).
    bool can_read_again = false;
    std::size_t handed_out = 0;
    std::size_t reads = 0;  // read calls so far, the failed and the empty ones included
};

// A ByteSource reading from source, which must outlive its use.
ByteSource memory_source(MemorySource& source);
