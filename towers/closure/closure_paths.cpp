// The closure kernels' table of paths: one per kernel target, in the build's order.
#include "closure_kernels.h"

#define CLOSURE_PATH(target, feature, vector_bytes) \
    {#target,                                       \
     feature,                                       \
     target::fill_fit_graph,                        \
     target::close_tiled,                           \
     target::close_lanes,                           \
     target::close_tall_lanes,                      \
     target::close_tall_rows},
const ClosurePath CLOSURE_PATHS[KERNEL_TARGET_COUNT] = {FOR_EACH_KERNEL_TARGET(CLOSURE_PATH)};
#undef CLOSURE_PATH
