// What the two plain tower references share: reading the tower case file with fscanf, and
// refusing what the benchmark never writes (a number that cannot be read, more Blocks than fit, a
// dimension outside 1..MAX_DIMENSION), so that neither runs off its arrays or overflows.
#pragma once

#include <cstdio>

// Small enough that no tower reaches 10^9 and no difference of two sides overflows.
constexpr int MAX_DIMENSION = 1000000;

// Reads a block count into n. Returns false when none can be read or it exceeds max_blocks.
inline bool read_count(std::FILE* in, int& n, int max_blocks) {
    return std::fscanf(in, "%d", &n) == 1 && n <= max_blocks;
}

// Reads one Block. Returns false when it cannot be read or a dimension is outside
// 1..MAX_DIMENSION.
inline bool read_block(std::FILE* in, int& x, int& y, int& z) {
    if (std::fscanf(in, "%d %d %d", &x, &y, &z) != 3) return false;
    return x >= 1 && y >= 1 && z >= 1 && x <= MAX_DIMENSION && y <= MAX_DIMENSION &&
           z <= MAX_DIMENSION;
}
