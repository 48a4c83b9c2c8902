// Fuzzes the counting-out case loop, which answers the rings that have arrived together. Ring
// sizes are bounded here, so that no input runs for long and every answer can be checked against
// the plain search's answers checked in: an input with a larger one is passed over.
#include <string>

#include "counting_cases.h"
#include "counting_solver.h"
#include "fuzz_support.h"
#include "least_step_answers.h"

namespace {

constexpr std::int64_t LARGEST_RING = PLAIN_SEARCH_LAST_RING;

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
        const std::int64_t n = scan.numbers[i];
        const std::int32_t step = n < 2 ? 2 : LEAST_STEPS[n - 2];
        require(lines[i] == std::to_string(step), "a wrong least step");
    }
    return 0;
}
