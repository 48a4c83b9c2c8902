// counting_out: for every ring size in the counting-out file, the least step that leaves
// element 2 last; with --steps, the least within a range of steps.
#include "counting_cases.h"
#include "step_range.h"

namespace {

// The range --steps chooses; none without it.
StepRange chosen_steps;

bool take_steps(const char* value, void* into) {
    return read_step_range(value, *static_cast<StepRange*>(into));
}

// The case loop of a run: the whole search, or the chosen range's.
bool run_counting_out(NumberReader& reader, ReportWriter& writer, BatchFailure& failure,
                      const void* context) {
    const StepRange& steps = *static_cast<const StepRange*>(context);
    if (steps.first == 0) return run_counting_cases(reader, writer, failure, nullptr);
    return run_step_range_cases(reader, writer, failure, &steps);
}

}  // namespace

int main(int argc, char** argv) {
    static constexpr BatchOption OPTIONS[] = {
        {"--steps", "FIRST-LAST",
         "tries only the steps from FIRST to LAST: prints the least of them that\n"
         "leaves element 2 last, or \"none\" when none of them does.\n",
         "FIRST-LAST, two steps with 2 <= FIRST <= LAST <= 2147483647", take_steps, &chosen_steps}};
    static constexpr BatchProgram PROGRAM = {
        "counting_out",
        COUNTING_OUT_FILE,
        "integers separated by white space, one ring size N per case; the number 0\n"
        "ends the input.\n",
        "the least step m, from 2 upward, that leaves element 2 last in a ring of N\n"
        "elements when element 1 goes first and then every m-th element, counting on\n"
        "from the next.\n",
        run_counting_out,
        &chosen_steps,
        OPTIONS,
        1};
    return batch_main(PROGRAM, argc, argv);
}
