// The lane searches' table of paths: one per kernel target, in the build's order.
#include "counting_kernels.h"

#define COUNTING_PATH(target, feature, vector_bytes) \
    {#target,                                        \
     feature,                                        \
     target::least_step_narrow,                      \
     target::least_step_wide,                        \
     target::sieve_narrow,                           \
     target::sieve_wide},
const CountingPath COUNTING_PATHS[KERNEL_TARGET_COUNT] = {FOR_EACH_KERNEL_TARGET(COUNTING_PATH)};
#undef COUNTING_PATH
