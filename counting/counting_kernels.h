// The counting-out solver's lane searches: the least step that leaves element 2 last, found by
// running the survivor test for many candidate steps side by side, one per lane of a set of
// vectors, without a single division (refill_lanes.cpp and lock_step_lanes.cpp say why every
// lane gives the survivor loop's answer): on large rings a group of consecutive steps in lock
// step, every lane at the same count of elements left. The kernel sources are built once per
// kernel target, and the table COUNTING_PATHS holds one path per target. Each path has lanes of
// two widths: 16-bit lanes, twice as many per vector, for rings up to NARROW_LANE_MAX_RING, and
// 32-bit lanes for larger ones; and a sieve of each width, which answers many rings together from
// one walk up the ring sizes for each group of steps (sieve_lanes.cpp says why that is the survivor
// test).
#pragma once

#include <cstdint>

#include "counting_limits.h"
#include "kernel_targets.h"
#include "sieve_residues.h"
#include "survivor.h"

// A lane search: the least step from first_step to last_step that leaves element 2 last in a ring
// of ring_size, or NO_STEP.
using LeastStepKernel = std::int32_t(std::int32_t ring_size, std::int32_t first_step,
                                     std::int32_t last_step);

// The rings that a sieve walk answers together: their sizes, each once, in increasing order, and
// which of them are still open. The storage is the caller's.
struct SieveTable {
    std::int32_t* sizes;      // the size of ring j; once it is closed, its least step instead
    std::uint64_t* open;      // bit j % 64 of word j / 64 is set while ring j is open
    std::int32_t first_word;  // no ring of the words before it is open
    std::int32_t last;        // the largest j open, -1 when none is
    std::int64_t open_sizes;  // the sum of the sizes open
    std::int32_t open_count;  // how many are open
    // m0 mod k of each count k below SIEVE_RESIDUE_STEPS for the group of steps from bases_step,
    // which a walk leaves for the group after it, so that the next need not divide; bases_step 0
    // when they are not known.
    std::int64_t bases_step;
    std::uint16_t bases[SIEVE_RESIDUE_STEPS];
};

// A sieve walk: tests the group of consecutive steps from first_step (as many as the kernel walks
// at once, none past last_step) against every open ring of table, and closes each ring for which
// one of them leaves element 2 last: sets its entry of sizes to the least such step, clears its
// bit and takes it out of open_sizes and open_count. Returns the first step it has not tested:
// every step from first_step before it fails for the rings left open. REQUIRES:
// 2 <= first_step <= last_step; the open sizes from 2 to the kernel's largest ring, increasing
// with j; first_word and last as they say.
using SieveKernel = std::int64_t(SieveTable& table, std::int32_t first_step,
                                 std::int32_t last_step);

#define DECLARE_COUNTING_KERNELS(target, feature, vector_bytes) \
    namespace target {                                          \
    LeastStepKernel least_step_narrow;                          \
    LeastStepKernel least_step_wide;                            \
    SieveKernel sieve_narrow;                                   \
    SieveKernel sieve_wide;                                     \
    }
FOR_EACH_KERNEL_TARGET(DECLARE_COUNTING_KERNELS)
#undef DECLARE_COUNTING_KERNELS

// One target's lane searches.
struct CountingPath {
    const char* name;     // the kernel target, e.g. "avx2"
    const char* feature;  // the processor features it needs ("" for the baseline)

    // The least step from first_step to last_step that leaves element 2 last in a ring of
    // ring_size, found on 16-bit lanes: the answer of the plain search, step by step with
    // survives_from. Returns NO_STEP when no step in that range leaves element 2 last.
    // REQUIRES: LANE_MIN_RING <= ring_size <= NARROW_LANE_MAX_RING,
    // 2 <= first_step <= last_step.
    LeastStepKernel* narrow;

    // The same, found on 32-bit lanes.
    // REQUIRES: LANE_MIN_RING <= ring_size <= WIDE_LANE_MAX_RING, 2 <= first_step <= last_step.
    LeastStepKernel* wide;

    // The sieve walk on 16-bit lanes, for rings up to NARROW_SIEVE_MAX_RING, and on 32-bit lanes,
    // for every ring: a ring's least step from first_step as the plain search gives it.
    SieveKernel* narrow_sieve;
    SieveKernel* wide_sieve;
};

// Every path this build holds, best first (see first_runnable).
extern const CountingPath COUNTING_PATHS[KERNEL_TARGET_COUNT];
