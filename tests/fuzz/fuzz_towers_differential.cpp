// Fuzzes both tower solvers side by side: on every case that both take (within both capacities)
// with positive dimensions they must give the same height, however tall.
#include "closure_solver.h"
#include "sorted_solver.h"
#include "tower_fuzz.h"

namespace {

std::int64_t solve_both(std::int32_t count, const Block* blocks) {
    const std::int64_t by_closure = solve_closure(count, blocks);
    const std::int64_t by_sorting = solve_sorted(count, blocks);
    require(tower_bound(count, blocks) < 0 || by_closure == by_sorting, "the two solvers disagree");
    require(count > 0 || by_closure == by_sorting, "a case without blocks is reported differently");
    return by_closure;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    check_tower_loop(solve_both, SORTED_MAX_BLOCKS, data, size);
    return 0;
}
