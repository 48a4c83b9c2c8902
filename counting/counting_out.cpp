// counting_out: for every ring size in the counting-out file, the least step that leaves
// element 2 last; with --steps, the least within a range of steps; with --list, the rings alone.
#include "counting_cases.h"
#include "ring_list.h"
#include "step_range.h"

namespace {

// What the command line chooses: the range --steps gives (none without it), and --list.
struct Choice {
    StepRange steps;
    bool list = false;
};
Choice chosen;

bool take_steps(const char* value, void* into) {
    return read_step_range(value, *static_cast<StepRange*>(into));
}

bool take_list(const char* /*value*/, void* into) {
    *static_cast<bool*>(into) = true;
    return true;
}

// The case loop of a run: the listing, the whole search, or the chosen range's. The listing's
// rings are those a run with the same range would answer too.
bool run_counting_out(NumberReader& reader, ReportWriter& writer, BatchFailure& failure,
                      const void* context) {
    const Choice& choice = *static_cast<const Choice*>(context);
    if (choice.list) return run_ring_list_cases(reader, writer, failure, nullptr);
    if (choice.steps.first == 0) return run_counting_cases(reader, writer, failure, nullptr);
    return run_step_range_cases(reader, writer, failure, &choice.steps);
}

}  // namespace

int main(int argc, char** argv) {
    static constexpr BatchOption OPTIONS[] = {
        {"--steps", "FIRST-LAST",
         "tries only the steps from FIRST to LAST: prints the least of them that\n"
         "leaves element 2 last, or \"none\" when none of them does.\n",
         "FIRST-LAST, two steps with 2 <= FIRST <= LAST <= 2147483647", take_steps, &chosen.steps},
        {"--list", nullptr,
         "searches nothing: prints each ring size it would answer and where it\n"
         "stands, as \"SIZE LINE:COLUMN\", then ends as a run on the input would\n"
         "(but for a ring that no step works for, which only the search finds).\n",
         nullptr, take_list, &chosen.list}};
    static constexpr BatchProgram PROGRAM = {
        "counting_out",
        COUNTING_OUT_FILE,
        "integers separated by white space, one ring size N per case; the number 0\n"
        "ends the input.\n",
        "the least step m, from 2 upward, that leaves element 2 last in a ring of N\n"
        "elements when element 1 goes first and then every m-th element, counting on\n"
        "from the next.\n",
        run_counting_out,
        &chosen,
        OPTIONS,
        2};
    return batch_main(PROGRAM, argc, argv);
}
