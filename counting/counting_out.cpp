#include "counting_out.h"

#include <limits>

#include "cpu_features.h"
#include "least_step_avx2.h"
#include "least_step_portable.h"

bool survives_from(std::uint32_t count, std::uint32_t next, std::uint32_t skip) {
    while (count > 1) {
        if (next == 0) return false;
        --count;
        // next < 2^31 and skip < 2^31, so the sum cannot wrap.
        next = (next + skip) % count;
    }
    return true;
}

bool second_is_last(std::int32_t ring_size, std::int32_t step) {
    if (ring_size == 1) return false;
    if (ring_size < 1) return true;
    const std::uint32_t count = static_cast<std::uint32_t>(ring_size) - 1;
    const std::uint32_t skip = static_cast<std::uint32_t>(step) - 1;
    return survives_from(count, skip % count, skip);
}

std::int32_t least_step_plain(std::int32_t ring_size) {
    if (ring_size == 1) return NO_STEP;
    for (std::int32_t step = 2;; ++step) {
        if (second_is_last(ring_size, step)) return step;
        if (step == std::numeric_limits<std::int32_t>::max()) return NO_STEP;
    }
}

std::int32_t least_step(std::int32_t ring_size) {
    return cpu_has_avx2() ? least_step_avx2(ring_size) : least_step_portable(ring_size);
}
