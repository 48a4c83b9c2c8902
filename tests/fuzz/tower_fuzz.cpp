#include "tower_fuzz.h"

#include <string>

LoopRun check_tower_loop(TowerSolver solve, std::int32_t capacity, const std::uint8_t* data,
                         std::size_t size) {
    const Scan scan = scan_numbers(data, size);
    // Walk the numbers as the case loop must.
    std::size_t next = 0;
    std::int64_t cases = 0;
    bool must_finish = false;
    for (;;) {
        if (next == scan.numbers.size()) {
            must_finish = scan.last == ReadResult::end_of_input && cases == 0;
            break;
        }
        const std::int64_t count = scan.numbers[next++];
        if (count == 0) {
            must_finish = true;
            break;
        }
        if (count > capacity) break;
        const std::size_t dims = count > 0 ? static_cast<std::size_t>(3 * count) : 0;
        if (scan.numbers.size() - next < dims) break;
        next += dims;
        ++cases;
    }

    const TowerProgram program = {solve, capacity};
    const LoopRun run = run_loop(run_tower_cases, &program, data, size);
    require(run.finished == must_finish, "the run ends with the wrong status");
    const std::vector<std::string> lines = lines_of(run.out);
    require(static_cast<std::int64_t>(lines.size()) == cases, "wrong number of report lines");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string start = "Case " + std::to_string(i + 1) + ": maximum height = ";
        require(lines[i].compare(0, start.size(), start) == 0, "a report line is malformed");
    }
    return run;
}

void check_grouped_loop(const TowerProgram& grouped, const LoopRun& one_at_a_time,
                        const std::uint8_t* data, std::size_t size) {
    const LoopRun run = run_loop(run_tower_cases, &grouped, data, size);
    require(run.finished == one_at_a_time.finished, "the grouped run ends otherwise");
    require(run.out == one_at_a_time.out, "the grouped run reports otherwise");
}
