#include "counting_solver.h"

#include <algorithm>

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

// Whether the sieve takes a ring of ring_size.
bool sieve_takes(std::int32_t ring_size) {
    return ring_size >= 2 && ring_size <= SIEVE_MAX_RING;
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

void sieve_least_steps_on(const CountingPath& path, const std::int32_t* rings, std::int32_t count,
                          RingAnswer* answers) {
    static SieveRings sieve;
    sieve.largest = 0;
    sieve.sizes = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t ring_size = rings[i];
        answers[i] = {NO_STEP, 2};
        if (ring_size < 1) answers[i].step = 2;
        if (!sieve_takes(ring_size)) continue;
        const std::int32_t k = ring_size - 1;
        const std::uint64_t bit = std::uint64_t{1} << (k % 64);
        if ((sieve.open[k / 64] & bit) != 0) continue;
        sieve.open[k / 64] |= bit;
        sieve.sizes += ring_size;
        sieve.largest = std::max(sieve.largest, k);
    }
    const std::int32_t largest = sieve.largest;
    if (largest == 0) return;
    // Decided before the sieve builds anything, so that a lone large ring costs no more than its
    // lane search.
    const std::int64_t next =
        sieve_pays(sieve.sizes, largest + 1) ? path.sieve(sieve, 2, MAX_STEP) : 2;
    for (std::int32_t i = 0; i < count; ++i) {
        if (!sieve_takes(rings[i])) continue;
        const std::int32_t k = rings[i] - 1;
        if ((sieve.open[k / 64] >> (k % 64) & 1) != 0) {
            answers[i].next = next;
        } else {
            answers[i].step = sieve.found[k];
        }
    }
    std::fill(sieve.open, sieve.open + largest / 64 + 1, 0);
}

void sieve_least_steps(const std::int32_t* rings, std::int32_t count, RingAnswer* answers) {
    sieve_least_steps_on(PATH, rings, count, answers);
}

std::int32_t least_step(std::int32_t ring_size) {
    return least_step_in(ring_size, 2, MAX_STEP);
}
