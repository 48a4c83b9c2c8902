// Fuzzes the tower case loop with the closure solver, and checks each case of up to
// CHECKED_BLOCKS Blocks against a plain reading: with positive dimensions the heaviest path of
// its fit graph, however heavy; with any other dimensions the plain closure loop's answer;
// whichever path this processor takes. Then the same bytes with small cases solved in groups,
// from the same weight matrix: the same reports and the same matrix left behind.
#include <algorithm>
#include <vector>

#include "closure_solver.h"
#include "plain_closure.h"
#include "tower_fuzz.h"

namespace {

constexpr std::int32_t CHECKED_BLOCKS = 12;

std::int64_t solve_and_check(std::int32_t count, const Block* blocks) {
    if (count <= 0 || count > CHECKED_BLOCKS) return solve_closure(count, blocks);
    const std::vector<Block> case_blocks(blocks, blocks + count);
    const std::int32_t n = 3 * count + 2;
    const std::int64_t expected = tower_bound(count, blocks) < 0
                                      ? plain_tower_after_solver(case_blocks)
                                      : *plain_heaviest_paths(case_blocks)[(n - 2) * n + n - 1];
    const std::int64_t height = solve_closure(count, blocks);
    require(height == expected, "the closure solver differs from the plain loop");
    return height;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Only a corner of side n can change: a case of c Blocks takes 1 + 3c numbers, at least two
    // bytes each but the last, so c <= size / 6 and its corner's side 3c + 2 <= size / 2 + 2.
    const std::int32_t n =
        static_cast<std::int32_t>(std::min<std::size_t>(MAX_NODES, size / 2 + 3));
    const auto corner = [n] {
        std::vector<std::int32_t> entries;
        for (std::int32_t r = 0; r < n; ++r) {
            const std::int32_t* row = closure_weights() + r * MAX_NODES;
            entries.insert(entries.end(), row, row + n);
        }
        return entries;
    };
    const std::vector<std::int32_t> before = corner();
    const LoopRun one_at_a_time = check_tower_loop(solve_and_check, CLOSURE_MAX_BLOCKS, data, size);
    const std::vector<std::int32_t> after = corner();
    for (std::int32_t r = 0; r < n; ++r) {
        std::copy(before.begin() + r * n, before.begin() + (r + 1) * n,
                  closure_weights() + r * MAX_NODES);
    }
    static constexpr TowerProgram GROUPED = {
        .solve = solve_closure, .capacity = CLOSURE_MAX_BLOCKS, .solve_group = solve_closure_group};
    check_grouped_loop(GROUPED, one_at_a_time, data, size);
    require(corner() == after, "the grouped run leaves another weight matrix");
    return 0;
}
