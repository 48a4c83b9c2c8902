// Fuzzes the counting-out case loops, which hold the rings that have arrived and answer them
// together: the whole search, and the search over the steps from 2 to a last step taken from the
// input's first and last bytes, where a ring whose least step lies past it prints "none". Ring
// sizes are bounded here, so that no input runs for long and every answer can be checked against
// the plain search's answers checked in: an input with a larger one is passed over.
#include <string>

#include "counting_cases.h"
#include "counting_solver.h"
#include "fuzz_support.h"
#include "least_step_answers.h"
#include "step_range.h"

namespace {

constexpr std::int64_t LARGEST_RING = PLAIN_SEARCH_LAST_RING;

// The last step of the range searched: up to a little more than the largest answer of the rings
// bounded so, so that some rings find theirs and some do not.
std::int32_t last_step_of(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 2;
    return 2 + static_cast<std::int32_t>((data[0] | data[size - 1] << 8) % 12000);
}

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

    const StepRange range = {2, last_step_of(data, size)};
    const LoopRun in_range = run_loop(run_step_range_cases, &range, data, size);
    require(in_range.finished == must_finish, "the run over a range ends with the wrong status");
    const std::vector<std::string> range_lines = lines_of(in_range.out);
    require(range_lines.size() == answered, "wrong number of answer lines over a range");
    for (std::size_t i = 0; i < range_lines.size(); ++i) {
        const std::int64_t n = scan.numbers[i];
        const std::int32_t step = n < 2 ? 2 : LEAST_STEPS[n - 2];
        const std::string line = step <= range.last ? std::to_string(step) : "none";
        require(range_lines[i] == line, "a wrong least step over a range");
    }
    return 0;
}
