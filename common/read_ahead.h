// The number reader's bulk path: the numbers of a stretch of buffered text read many at a time,
// each with the place where it starts, for the tower case loop to take its counts and dimensions
// from (read_counted in number_reader.h). Built only for the kernel targets that give the
// read_ahead family a width (cmake/KernelTargets.cmake); a processor that runs none of them reads
// one number at a time, as the reader always has.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernel_targets.h"

// The most numbers that 64 bytes of text hold (a digit and a blank each): read_ahead reads a
// block of 64 bytes only while this many numbers fit in what is left of its room.
inline constexpr std::int32_t READ_AHEAD_BLOCK_NUMBERS = 32;

// Reads the numbers of text[from, end) that read_number would return one after another, as if
// white space came before text[from], for as long as each is a token of 1 to 8 digits followed by
// white space before end. Stops at the first token that is anything else (a sign, more digits, any
// other byte, or a token that reaches end, which more input could lengthen), or at a block of 64
// bytes once fewer than READ_AHEAD_BLOCK_NUMBERS numbers fit in room. Number i goes to values[i],
// the index in text of its first digit to starts[i]; starts[n], for the n numbers read, is where
// the reading stopped: the start of the token it stopped at, or a place after the last number
// read that only white space separates from it (end, when only white space follows). Returns n.
// REQUIRES: from <= end < 2^32; room >= READ_AHEAD_BLOCK_NUMBERS; values holds room numbers and
// starts room + 1; text[from - 7, end) readable (some targets load the 8 bytes that end at a
// number's last digit).
using ReadAhead = std::int32_t(const char* text, std::size_t from, std::size_t end,
                               std::int32_t* values, std::uint32_t* starts, std::int32_t room);

#define DECLARE_READ_AHEAD(target, feature, vector_bytes) \
    namespace target {                                    \
    ReadAhead read_ahead;                                 \
    }
FOR_EACH_READ_AHEAD_TARGET(DECLARE_READ_AHEAD)
#undef DECLARE_READ_AHEAD

// The same logic on any processor, in plain code: built apart from the programs (the library
// read_ahead_generic), so that the tests check it everywhere and the benchmark can compare.
namespace generic {
ReadAhead read_ahead;
}

// One target's bulk path.
struct ReadAheadPath {
    const char* name;       // the kernel target, e.g. "avx512vbmi2"; "none" for the last path
    const char* feature;    // the processor features it needs ("" for the last path)
    ReadAhead* read_ahead;  // null for the last path: one number at a time
};

#define READ_AHEAD_ONE(target, feature, vector_bytes) +1
inline constexpr std::size_t READ_AHEAD_PATH_COUNT = 1 FOR_EACH_READ_AHEAD_TARGET(READ_AHEAD_ONE);
#undef READ_AHEAD_ONE

// Every bulk path this build holds, best first, and last the path without one, which every
// processor runs (see first_runnable).
extern const ReadAheadPath READ_AHEAD_PATHS[READ_AHEAD_PATH_COUNT];
