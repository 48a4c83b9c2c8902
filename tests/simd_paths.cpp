// The table of the helpers' builds: one per kernel target, in the build's order.
#include "simd_kernels.h"

#define SIMD_PATH(target, feature, vector_bytes) \
    {#target,                                    \
     feature,                                    \
     vector_bytes,                               \
     target::simd_lanes,                         \
     target::simd_constants,                     \
     target::simd_vector_bytes,                  \
     target::simd_lowest},
const SimdPath SIMD_PATHS[KERNEL_TARGET_COUNT] = {FOR_EACH_KERNEL_TARGET(SIMD_PATH)};
#undef SIMD_PATH
