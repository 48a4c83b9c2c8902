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
        // Tested before the increment, because last_step may be 2147483647 and ++step would then
        // overflow.
        if (step == last_step) return NO_STEP;
    }
}

}  // namespace

bool second_is_last(std::int32_t ring_size, std::int32_t step) {
    // Must come before the modulo below, since count would be 0.
    if (ring_size == 1) return false;
    if (ring_size < 1) return true;
    const std::uint32_t count = static_cast<std::uint32_t>(ring_size) - 1;
    const std::uint32_t skip = static_cast<std::uint32_t>(step) - 1;
    // Index 0 is element 2, so the step-th element has index step - 1, wrapped round the ring:
    // ring 5, step 3 gives count 4, next 2, element 4.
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

namespace {

// What rings[i] holds from table_start on for a ring of 0 or less (answered with the first step)
// and for a ring of 1 (answered with none).
constexpr std::int32_t BELOW_ONE = -1;
constexpr std::int32_t RING_OF_ONE = -2;

bool is_open(const RingTable& table, std::int32_t j) {
    return (table.open[j / 64] >> (j % 64) & 1) != 0;
}

// Closes the open size j with step.
void close_size(RingTable& table, std::int32_t j, std::int32_t step) {
    table.open_sizes -= table.sizes[j];
    --table.open_count;
    table.sizes[j] = step;
    table.open[j / 64] &= ~(std::uint64_t{1} << (j % 64));
}

// Moves first_word and last_open past the sizes closed, and sets largest.
void shrink_open(RingTable& table) {
    while (table.last_open >= 0 && !is_open(table, table.last_open)) --table.last_open;
    while (table.first_word <= table.last_open / 64 && table.open[table.first_word] == 0) {
        ++table.first_word;
    }
    table.largest = table.last_open >= 0 ? table.sizes[table.last_open] : 0;
}

// Which of the sizes ring_size is, the sizes sorted, at or after hint.
std::int32_t size_index(const RingTable& table, std::int32_t ring_size, std::int32_t hint) {
    if (hint < table.distinct && table.sizes[hint] == ring_size) return hint;
    const std::int32_t* at = std::lower_bound(table.sizes, table.sizes + table.distinct, ring_size);
    return static_cast<std::int32_t>(at - table.sizes);
}

}  // namespace

void table_clear(RingTable& table) {
    // Only the words from first_word to that of last_open can hold an open size.
    for (std::int32_t word = table.first_word; word <= table.last_open / 64 && table.last_open >= 0;
         ++word) {
        table.open[word] = 0;
    }
    table.count = 0;
    table.distinct = 0;
    table.walking = false;
    table.largest = 0;
    table.open_count = 0;
    table.open_sizes = 0;
    table.first_word = 0;
    table.last_open = -1;
}

void table_start(RingTable& table, std::int32_t first_step, std::int32_t last_step) {
    table.first_step = first_step;
    table.last_step = last_step;
    table.next_step = first_step;
    // The sizes, each once, in increasing order; a table written in increasing order needs no
    // sort.
    std::int32_t distinct = 0;
    bool increasing = true;
    for (std::int32_t i = 0; i < table.count; ++i) {
        const std::int32_t ring_size = table.rings[i];
        if (ring_size < 2) continue;
        if (distinct > 0 && ring_size <= table.sizes[distinct - 1]) {
            increasing = increasing && ring_size == table.sizes[distinct - 1];
            if (increasing) continue;
        }
        table.sizes[distinct++] = ring_size;
    }
    if (!increasing) {
        std::sort(table.sizes, table.sizes + distinct);
        distinct = static_cast<std::int32_t>(std::unique(table.sizes, table.sizes + distinct) -
                                             table.sizes);
    }
    table.distinct = distinct;
    std::int32_t hint = 0;
    for (std::int32_t i = 0; i < table.count; ++i) {
        const std::int32_t ring_size = table.rings[i];
        if (ring_size < 2) {
            table.rings[i] = ring_size == 1 ? RING_OF_ONE : BELOW_ONE;
            continue;
        }
        hint = size_index(table, ring_size, hint);
        table.rings[i] = hint;
    }
    std::fill(table.open, table.open + distinct / 64, ~std::uint64_t{0});
    if (distinct % 64 != 0) table.open[distinct / 64] = (std::uint64_t{1} << (distinct % 64)) - 1;
    table.open_count = distinct;
    table.open_sizes = 0;
    for (std::int32_t j = 0; j < distinct; ++j) table.open_sizes += table.sizes[j];
    table.first_word = 0;
    table.last_open = distinct - 1;
    table.largest = distinct > 0 ? table.sizes[distinct - 1] : 0;
    // Decided before the sieve walks at all, so that a lone large ring costs no more than its lane
    // search.
    table.walking = table.open_count > 0 && sieve_pays(table.open_sizes, table.largest);
    table.sieve.sizes = table.sizes;
    table.sieve.open = table.open;
    table.sieve.bases_step = 0;
}

bool table_walk_on(const CountingPath& path, RingTable& table, std::int64_t work) {
    SieveTable& sieve = table.sieve;
    while (table.walking) {
        sieve.first_word = table.first_word;
        sieve.last = table.last_open;
        sieve.open_sizes = table.open_sizes;
        sieve.open_count = table.open_count;
        SieveKernel* const walk =
            table.largest <= NARROW_SIEVE_MAX_RING ? path.narrow_sieve : path.wide_sieve;
        const std::int64_t first = table.next_step;
        table.next_step = walk(sieve, static_cast<std::int32_t>(first), table.last_step);
        table.open_sizes = sieve.open_sizes;
        table.open_count = sieve.open_count;
        work -= (table.next_step - first) * table.largest;
        shrink_open(table);
        if (table.next_step > table.last_step) {
            // Every step of the range is tried: the rings left have none.
            for (std::int32_t j = 0; j <= table.last_open; ++j) {
                if (is_open(table, j)) close_size(table, j, NO_STEP);
            }
            shrink_open(table);
        }
        table.walking = table.open_count > 0 && sieve_pays(table.open_sizes, table.largest);
        if (work <= 0) break;
    }
    return table.walking;
}

bool table_walk(RingTable& table, std::int64_t work) {
    return table_walk_on(PATH, table, work);
}

std::int32_t table_step(const RingTable& table, std::int32_t i) {
    const std::int32_t j = table.rings[i];
    if (j == BELOW_ONE) return table.first_step;
    if (j == RING_OF_ONE) return NO_STEP;
    return is_open(table, j) ? TABLE_OPEN : table.sizes[j];
}

void table_answer(RingTable& table, std::int32_t i, std::int32_t step) {
    close_size(table, table.rings[i], step);
    shrink_open(table);
}

std::int32_t least_step(std::int32_t ring_size) {
    return least_step_in(ring_size, 2, MAX_STEP);
}
