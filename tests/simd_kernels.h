// The vector helpers of common/simd.h as every kernel target builds them: a small kernel that
// applies each helper to one vector of lanes, built once per target (add_kernel_library), and its
// table of paths, for tests that hold each helper against a plain loop on every path.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernel_targets.h"

// The most bytes of a vector the kernel takes: 16, 32 and 64 are each built.
inline constexpr int SIMD_TEST_MAX_BYTES = 64;

// What the helpers give for two vectors a and b of one lane type, each result a vector's bytes in
// memory order (the first vector_bytes of each array) or one lane's.
struct SimdResults {
    std::uint8_t sum[SIMD_TEST_MAX_BYTES];         // wrapping_add(a, b)
    std::uint8_t difference[SIMD_TEST_MAX_BYTES];  // wrapping_sub(a, b)
    std::uint8_t larger[SIMD_TEST_MAX_BYTES];      // max(a, b)
    std::uint8_t smaller[SIMD_TEST_MAX_BYTES];     // min(a, b)
    std::uint8_t splat[SIMD_TEST_MAX_BYTES];       // splat(lane 0 of b)
    std::uint8_t iota[SIMD_TEST_MAX_BYTES];        // iota()
    std::uint8_t broadcast[SIMD_TEST_MAX_BYTES];   // broadcast_lane<1>(a)
    std::uint8_t rotated[SIMD_TEST_MAX_BYTES];     // rotate<3>(a)
    std::uint8_t swapped[SIMD_TEST_MAX_BYTES];     // swap_pairs(a)
    std::uint8_t reloaded[SIMD_TEST_MAX_BYTES];    // store of load(a + 1 byte), unaligned
    std::uint8_t largest[8];                       // largest_lane(a), a lane's bytes
    std::uint8_t ored[8];                          // or_of_lanes(a), a lane's bytes
    bool any;                                      // any(a)
    bool has_lane_bits;  // whether lane_bits takes these lanes (no more lanes than a lane's bits)
    std::uint64_t lane_bits;  // lane_bits(a)
};

// Applies the helpers to the lanes of lane_bytes bytes (1, 2, 4 or 8), signed or not, of vectors
// of vector_bytes (16, 32 or 64) at a and b. REQUIRES: a holds vector_bytes + 1 bytes, b
// vector_bytes.
using SimdLanesKernel = void(int lane_bytes, bool is_signed, int vector_bytes,
                             const std::uint8_t* a, const std::uint8_t* b, SimdResults& out);

// with_constant<1, 6>(value, f) and for_each_constant: f, given the constant c, counts 1 to c by
// for_each_constant<0, c>, each call appending its index + 1 as a decimal digit, and returns
// c * 10^6 plus those digits (3000123 for c = 3).
using SimdConstantsKernel = int(int value);

#define DECLARE_SIMD_TEST_KERNELS(target, feature, vector_bytes) \
    namespace target {                                           \
    SimdLanesKernel simd_lanes;                                  \
    SimdConstantsKernel simd_constants;                          \
    int simd_vector_bytes();                                     \
    std::int32_t simd_lowest();                                  \
    }
FOR_EACH_KERNEL_TARGET(DECLARE_SIMD_TEST_KERNELS)
#undef DECLARE_SIMD_TEST_KERNELS

// One target's build of the helpers.
struct SimdPath {
    const char* name;
    const char* feature;
    int listed_vector_bytes;  // the width the build's target list gives the target
    SimdLanesKernel* lanes;
    SimdConstantsKernel* constants;
    int (*vector_bytes)();     // simd::VECTOR_BYTES as the target builds it
    std::int32_t (*lowest)();  // simd::LOWEST
};

extern const SimdPath SIMD_PATHS[KERNEL_TARGET_COUNT];
