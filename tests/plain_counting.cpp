#include "plain_counting.h"

#include "counting_solver.h"

std::int32_t least_step_plain(std::int32_t ring_size) {
    if (ring_size == 1) return NO_STEP;
    for (std::int32_t step = 2;; ++step) {
        if (second_is_last(ring_size, step)) return step;
        if (step == MAX_STEP) return NO_STEP;
    }
}
