// Fuzzes the tower case loop with tower_explain's case report. Every run must end as the closure
// program's run over the same bytes ends (the same status, a line "Case N: ..." for each of the
// same cases, in order), and each case that both programs define (at least one Block, every
// dimension positive) must get the closure program's report line, followed only by lines of its
// levels.
#include <string>
#include <vector>

#include "closure_solver.h"
#include "explain_report.h"
#include "tower_fuzz.h"

namespace {

// Whether the case of count Blocks whose dimensions start at numbers[first] is defined for both
// programs: at least one Block, every dimension positive.
bool defined(const std::vector<std::int32_t>& numbers, std::size_t first, std::int64_t count) {
    if (count < 1) return false;
    for (std::size_t i = first; i < first + static_cast<std::size_t>(3 * count); ++i) {
        if (numbers[i] < 1) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const LoopRun closure = check_tower_loop(solve_closure, CLOSURE_MAX_BLOCKS, data, size);
    static constexpr TowerProgram EXPLAIN = {
        .solve = nullptr, .capacity = MAX_CASE_BLOCKS, .report = report_explained_case};
    const LoopRun explain = run_loop(run_tower_cases, &EXPLAIN, data, size);
    require(explain.finished == closure.finished, "tower_explain ends otherwise");

    const std::vector<std::string> reports = lines_of(closure.out);
    std::vector<std::vector<std::string>> shown;  // per case: its lines
    for (const std::string& line : lines_of(explain.out)) {
        if (line.compare(0, 5, "Case ") == 0) {
            shown.emplace_back();
        } else {
            require(!shown.empty() && line.compare(0, 2, "  ") == 0,
                    "tower_explain writes a line outside a case");
        }
        shown.back().push_back(line);
    }
    require(shown.size() == reports.size(), "tower_explain reports other cases");

    const Scan scan = scan_numbers(data, size);
    std::size_t next = 0;
    for (std::size_t c = 0; c < reports.size(); ++c) {
        const std::int64_t count = scan.numbers[next++];
        const std::string expected = "Case " + std::to_string(c + 1) + ": ";
        require(shown[c][0].compare(0, expected.size(), expected) == 0,
                "tower_explain numbers a case otherwise");
        if (defined(scan.numbers, next, count)) {
            require(shown[c][0] == reports[c], "tower_explain reports another height");
            require(shown[c].size() > 1, "tower_explain shows no tower");
        }
        if (count > 0) next += static_cast<std::size_t>(3 * count);
    }
    return 0;
}
