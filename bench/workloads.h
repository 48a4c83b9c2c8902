// The inputs of the benchmark's workloads, the same bytes on every run: shared by the benchmark
// of the programs and the benchmark of the reader.
#pragma once

#include <cstdio>
#include <random>

#include "closure_limits.h"
#include "sorted_limits.h"

// Writes block_count Blocks, one a line, their dimensions drawn from dimension; padded, each
// written with 10 digits, leading zeros before it.
inline void write_blocks(std::FILE* out, std::mt19937& random,
                         std::uniform_int_distribution<int>& dimension, int block_count,
                         bool padded = false) {
    for (int i = 0; i < block_count; ++i) {
        const int x = dimension(random);
        const int y = dimension(random);
        const int z = dimension(random);
        std::fprintf(out, padded ? "%010d %010d %010d\n" : "%d %d %d\n", x, y, z);
    }
}

// Writes cases of block_count Blocks each, dimensions uniform in 1..max_dimension, then the 0.
inline void write_tower_cases(std::FILE* out, unsigned seed, int cases, int block_count,
                              int max_dimension) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> dimension(1, max_dimension);
    for (int c = 0; c < cases; ++c) {
        std::fprintf(out, "%d\n", block_count);
        write_blocks(out, random, dimension, block_count);
    }
    std::fprintf(out, "0\n");
}

// Writes cases of 1 to max_count Blocks each, the counts drawn in any order, dimensions uniform
// in 1..max_dimension, then the 0.
inline void write_mixed_tower_cases(std::FILE* out, unsigned seed, int cases, int max_count,
                                    int max_dimension, bool padded = false) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> count(1, max_count);
    std::uniform_int_distribution<int> dimension(1, max_dimension);
    for (int c = 0; c < cases; ++c) {
        const int block_count = count(random);
        std::fprintf(out, "%d\n", block_count);
        write_blocks(out, random, dimension, block_count, padded);
    }
    std::fprintf(out, "0\n");
}

// Writes the ring sizes first..last, one per line, then the 0.
inline void write_rings(std::FILE* out, int first, int last) {
    for (int n = first; n <= last; ++n) std::fprintf(out, "%d\n", n);
    std::fprintf(out, "0\n");
}

// The inputs of the workloads below; the tiny cases make about 27 MB, the mixed small ones about 24
// MB, the others at most 3 MB.
inline void write_closure_capacity(std::FILE* out) {
    write_tower_cases(out, 1, 2, CLOSURE_MAX_BLOCKS, 1000);
}
inline void write_sorted_capacity(std::FILE* out) {
    write_tower_cases(out, 2, 1000, SORTED_MAX_BLOCKS, 1000);
}
inline void write_tiny_cases(std::FILE* out) {
    write_tower_cases(out, 3, 500000, 3, 100000);
}
inline void write_mixed_small_cases(std::FILE* out) {
    write_mixed_tower_cases(out, 7, 300000, 8, 100000);
}
// Towers of 10^9 and more: cases of 1 to 8 Blocks with any positive 32-bit sides, against the same
// many cases with sides up to 50 written with as many digits (about 43 and 45 MB); one case at
// capacity with such sides, against one with sides up to 1000.
inline void write_tall_cases(std::FILE* out) {
    write_mixed_tower_cases(out, 11, 300000, TOWER_GROUP_MAX_BLOCKS, 2147483647);
}
inline void write_padded_small_cases(std::FILE* out) {
    write_mixed_tower_cases(out, 12, 300000, TOWER_GROUP_MAX_BLOCKS, 50, true);
}
inline void write_tall_capacity(std::FILE* out) {
    write_tower_cases(out, 13, 1, CLOSURE_MAX_BLOCKS, 2147483647);
}
inline void write_one_case_at_capacity(std::FILE* out) {
    write_tower_cases(out, 14, 1, CLOSURE_MAX_BLOCKS, 1000);
}
inline void write_large_ring(std::FILE* out) {
    write_rings(out, 10000, 10000);
}
inline void write_rings_to_1000(std::FILE* out) {
    write_rings(out, 2, 1000);
}
inline void write_rings_to_3000(std::FILE* out) {
    write_rings(out, 2, 3000);
}
inline void write_no_ring(std::FILE* out) {
    std::fprintf(out, "0\n");
}

// Tables of rings and files of copies of one ring size.
// Writes copies lines of ring, then the 0.
inline void write_copies(std::FILE* out, int ring, int copies) {
    for (int i = 0; i < copies; ++i) std::fprintf(out, "%d\n", ring);
    std::fprintf(out, "0\n");
}
inline void write_rings_32761_to_34000(std::FILE* out) {
    write_rings(out, 32761, 34000);
}
inline void write_rings_to_32760(std::FILE* out) {
    write_rings(out, 2, 32760);
}
inline void write_rings_to_32760_with_copies(std::FILE* out) {
    for (int n = 2; n <= 32760; ++n) std::fprintf(out, "%d\n", n);
    write_copies(out, 28706, 20);
}
inline void write_rings_to_100000(std::FILE* out) {
    write_rings(out, 2, 100000);
}
inline void write_rings_to_1000000(std::FILE* out) {
    write_rings(out, 2, 1000000);
}
inline void write_one_ring_32760(std::FILE* out) {
    write_copies(out, 32760, 1);
}
inline void write_50_rings_32760(std::FILE* out) {
    write_copies(out, 32760, 50);
}
inline void write_one_ring_100000(std::FILE* out) {
    write_copies(out, 100000, 1);
}
inline void write_200_rings_100000(std::FILE* out) {
    write_copies(out, 100000, 200);
}
