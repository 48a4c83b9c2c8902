// Fuzzes the tower case loop with the closure solver, and checks each case of up to
// CHECKED_BLOCKS Blocks against the plain closure loop: on any dimensions, defined or not, the
// solver must give the plain loop's answer, whichever path this processor takes.
#include <algorithm>
#include <initializer_list>
#include <vector>

#include "closure_solver.h"
#include "plain_closure.h"
#include "tower_fuzz.h"

namespace {

constexpr std::int32_t CHECKED_BLOCKS = 12;

std::int32_t solve_and_check(std::int32_t count, const Block* blocks) {
    if (count <= 0 || count > CHECKED_BLOCKS) return solve_closure(count, blocks);
    const std::int32_t n = plain_fill(std::vector<Block>(blocks, blocks + count));
    for (const std::int32_t terminal : {n - 2, n - 1}) {
        const std::int32_t self = terminal * (MAX_NODES + 1);
        plain_weights()[self] = std::clamp(closure_weights()[self], NO_EDGE, 0);
    }
    plain_close(n);
    const std::int32_t height = solve_closure(count, blocks);
    require(height == plain_weights()[(n - 2) * MAX_NODES + n - 1],
            "the closure solver differs from the plain loop");
    return height;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    check_tower_loop(solve_and_check, CLOSURE_MAX_BLOCKS, data, size);
    return 0;
}
