// What every fuzz target shares: running a case loop on bytes in memory, and an independent
// account of how such a run must end, to check its output against.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "batch_main.h"
#include "plain_scan.h"
#include "read_ahead.h"

// The outcome of one case loop over in-memory input.
struct LoopRun {
    bool finished = false;  // the loop returned true
    std::string out;        // everything it wrote
    std::string message;    // when it did not finish: the failure's message and its line:column

    bool operator==(const LoopRun&) const = default;
};

// Runs loop with context over the size bytes at data, as the program would over a file holding
// them: with the reader's bulk path, or with path's where one is given.
LoopRun run_loop(BatchLoop loop, const void* context, const std::uint8_t* data, std::size_t size,
                 const ReadAheadPath* path = nullptr);

// The lines of text, each without its newline. REQUIRES: text ends with a newline or is empty.
std::vector<std::string> lines_of(const std::string& text);

// Aborts with a message when a check fails (libFuzzer then keeps the input).
void require(bool holds, const char* what);
