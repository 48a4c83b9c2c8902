// The lane searches' table of paths: one per kernel target, in the build's order.
#include "least_step_kernels.h"

#define LEAST_STEP_PATH(target, feature) \
    {#target, feature, target::least_step_narrow, target::least_step_wide},
const LeastStepPath LEAST_STEP_PATHS[KERNEL_TARGET_COUNT] = {
    FOR_EACH_KERNEL_TARGET(LEAST_STEP_PATH)};
#undef LEAST_STEP_PATH
