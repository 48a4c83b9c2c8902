#include "counting_solver.h"

#include "counting_kernels.h"

namespace {

// Chosen once: every ring takes the same path.
const CountingPath& PATH = first_runnable(COUNTING_PATHS);

// The plain search from first_step to last_step.
std::int32_t least_step_plain_in(std::int32_t ring_size, std::int32_t first_step,
                                 std::int32_t last_step) {
    if (ring_size == 1) return NO_STEP;
    for (std::int32_t step = first_step;; ++step) {
        if (second_is_last(ring_size, step)) return step;
        if (step == last_step) return NO_STEP;
    }
}

}  // namespace

bool second_is_last(std::int32_t ring_size, std::int32_t step) {
    if (ring_size == 1) return false;
    if (ring_size < 1) return true;
    const std::uint32_t count = static_cast<std::uint32_t>(ring_size) - 1;
    const std::uint32_t skip = static_cast<std::uint32_t>(step) - 1;
    return survives_from(count, skip % count, skip);
}

std::int32_t least_step_in(std::int32_t ring_size, std::int32_t first_step,
                           std::int32_t last_step) {
    if (ring_size < LANE_MIN_RING || ring_size > WIDE_LANE_MAX_RING) {
        return least_step_plain_in(ring_size, first_step, last_step);
    }
    if (ring_size <= NARROW_LANE_MAX_RING) return PATH.narrow(ring_size, first_step, last_step);
    return PATH.wide(ring_size, first_step, last_step);
}

std::int32_t least_step(std::int32_t ring_size) {
    return least_step_in(ring_size, 2, MAX_STEP);
}
