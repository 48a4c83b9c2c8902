// Fuzzes the counting-out case loop. Ring sizes are bounded here so that no input runs for
// minutes: an input with a larger one is passed over.
#include <string>

#include "counting_cases.h"
#include "counting_solver.h"
#include "fuzz_support.h"
#include "plain_counting.h"

namespace {

// The largest ring size a fuzz input may hold, and the largest whose answers are checked against
// the plain search (which costs about N^2 steps).
constexpr std::int64_t LARGEST_RING = 2000;
constexpr std::int64_t LARGEST_CHECKED_RING = 300;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Scan scan = scan_numbers(data, size);
    for (const std::int64_t n : scan.numbers) {
        if (n == 0) break;
        if (n > LARGEST_RING) return 0;
    }
    // Walk the ring sizes as the case loop must.
    std::size_t answered = 0;
    bool must_finish = false;
    for (;; ++answered) {
        if (answered == scan.numbers.size()) {
            must_finish = scan.last == ReadResult::end_of_input && answered == 0;
            break;
        }
        const std::int64_t n = scan.numbers[answered];
        if (n == 0) {
            must_finish = true;
            break;
        }
        if (n == 1) break;
    }

    const LoopRun run = run_loop(run_counting_cases, nullptr, data, size);
    require(run.finished == must_finish, "the run ends with the wrong status");
    const std::vector<std::string> lines = lines_of(run.out);
    require(lines.size() == answered, "wrong number of answer lines");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto n = static_cast<std::int32_t>(scan.numbers[i]);
        if (n <= LARGEST_CHECKED_RING) {
            require(lines[i] == std::to_string(least_step_plain(n)), "a wrong least step");
        }
    }
    return 0;
}
