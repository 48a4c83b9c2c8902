// The sorted kernels' table of paths: one per kernel target, in the build's order.
#include "sorted_kernels.h"

#define SORTED_PATH(target, feature, vector_bytes) \
    {#target,                                      \
     feature,                                      \
     vector_bytes,                                 \
     target::fill_table,                           \
     target::fill_tall_table,                      \
     target::rank,                                 \
     target::solve_small,                          \
     target::solve_lanes,                          \
     target::solve_tall_lanes},
const SortedPath SORTED_PATHS[KERNEL_TARGET_COUNT] = {FOR_EACH_KERNEL_TARGET(SORTED_PATH)};
#undef SORTED_PATH
