// The lanes of least_step_lanes.h as arrays of 32-bit words: each lane one candidate step, and
// each lane turn written out as described there, in unsigned arithmetic that wraps as the words
// of the AVX2 lanes do. A lane turn is the plain loop's turn for its candidate (see
// least_step_lanes.h); the loops over the lanes are left for the compiler to vectorise.
#include "least_step_portable.h"

#include <algorithm>
#include <limits>

#include "least_step_lanes.h"

namespace {

struct PortableLanes {
    static constexpr int COUNT = 16;
    static constexpr int MASK_BITS = 1;
    static constexpr std::int32_t MAX_RING =
        lane_max_ring(std::numeric_limits<std::int32_t>::max());
    std::uint32_t full_count;       // K
    std::uint32_t count[COUNT];     // k
    std::uint32_t offset[COUNT];    // c - k
    std::uint32_t quotient[COUNT];  // q + 1
    std::uint32_t next[COUNT];      // r
    std::uint32_t lowest[COUNT];    // the least r since the lane started
    std::uint64_t ended;            // the lanes that ended in the last run of blocks
};

bool negative(std::uint32_t word) {
    return static_cast<std::int32_t>(word) < 0;
}

void attach_lanes(PortableLanes& lanes, std::uint32_t count) {
    lanes.full_count = count;
    std::fill_n(lanes.count, PortableLanes::COUNT, count);
    lanes.ended = 0;
}

void start_lane(PortableLanes& lanes, int lane, const LaneStart& start) {
    lanes.count[lane] = lanes.full_count;
    lanes.offset[lane] = static_cast<std::uint32_t>(start.offset);
    lanes.quotient[lane] = static_cast<std::uint32_t>(start.quotient_plus_one);
    lanes.next[lane] = static_cast<std::uint32_t>(start.next);
    lanes.lowest[lane] = lanes.next[lane];
}

// One block, lane by lane, each lane's words in locals for its BLOCK_STEPS turns.
void run_block(PortableLanes& lanes) {
    for (int lane = 0; lane < PortableLanes::COUNT; ++lane) {
        std::uint32_t k = lanes.count[lane];
        std::uint32_t offset = lanes.offset[lane];
        std::uint32_t quotient = lanes.quotient[lane];
        std::uint32_t next = lanes.next[lane];
        std::uint32_t lowest = lanes.lowest[lane];
        for (int step = 0; step < BLOCK_STEPS; ++step) {
            --k;
            const std::uint32_t raw = offset + quotient;  // c + q - k'
            const std::uint32_t wraps = negative(raw) ? 0 : 1;
            offset = raw - wraps * k;
            quotient += wraps;
            const std::uint32_t x = next + offset;  // r + c' - k'
            next = std::min(x, x + k);
            lowest = std::min(lowest, next);
        }
        lanes.count[lane] = k;
        lanes.offset[lane] = offset;
        lanes.quotient[lane] = quotient;
        lanes.next[lane] = next;
        lanes.lowest[lane] = lowest;
    }
}

LaneEvents run_blocks(PortableLanes& lanes) {
    LaneEvents events = {0, 0};
    for (int block = 0; block < REFILL_BLOCKS && events.unsafe == 0; ++block) {
        run_block(lanes);
        for (int lane = 0; lane < PortableLanes::COUNT; ++lane) {
            // q + 2 BLOCK_STEPS > k, with q + 1 stored.
            const bool unsafe = lanes.quotient[lane] + (2 * BLOCK_STEPS - 1) > lanes.count[lane];
            events.unsafe |= static_cast<std::uint64_t>(unsafe) << lane;
        }
    }
    for (int lane = 0; lane < PortableLanes::COUNT; ++lane) {
        events.failed |= static_cast<std::uint64_t>(lanes.lowest[lane] == 0) << lane;
    }
    lanes.ended = events.failed | events.unsafe;
    return events;
}

void restart_ended(PortableLanes& lanes, std::uint32_t remainder, std::uint32_t quotient) {
    for (std::uint64_t bits = lanes.ended; bits != 0; bits &= bits - 1) {
        const auto c = static_cast<std::int32_t>(remainder);
        start_lane(lanes, __builtin_ctzll(bits),
                   {c - static_cast<std::int32_t>(lanes.full_count),
                    static_cast<std::int32_t>(quotient + 1), c});
        if (++remainder == lanes.full_count) {
            remainder = 0;
            ++quotient;
        }
    }
}

LaneState read_lane(const PortableLanes& lanes, int lane) {
    const std::uint32_t k = lanes.count[lane];
    const std::uint32_t c = lanes.offset[lane] + k;
    return {k, lanes.next[lane], (lanes.quotient[lane] - 1) * k + c};
}

}  // namespace

[[gnu::flatten]] std::int32_t least_step_portable(std::int32_t ring_size) {
    return search_lanes<PortableLanes>(ring_size);
}
