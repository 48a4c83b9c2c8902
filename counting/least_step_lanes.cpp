// The lane searches of a kernel target: the lock-step groups on rings large enough to fill their
// vectors, the refill lanes below.
#include "lane_searches.h"

namespace KERNEL_TARGET {

std::int32_t least_step_narrow(std::int32_t ring_size, std::int32_t first_step,
                               std::int32_t last_step) {
    if (ring_size >= LOCK_STEP_MIN_RING) {
        return lock_step_search_narrow(ring_size, first_step, last_step);
    }
    return refill_search_narrow(ring_size, first_step, last_step);
}

std::int32_t least_step_wide(std::int32_t ring_size, std::int32_t first_step,
                             std::int32_t last_step) {
    if (ring_size >= LOCK_STEP_MIN_RING) {
        return lock_step_search_wide(ring_size, first_step, last_step);
    }
    return refill_search_wide(ring_size, first_step, last_step);
}

}  // namespace KERNEL_TARGET
