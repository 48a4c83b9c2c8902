// tower_explain: a tallest tower of every case in the tower case file, level by level.
#include "explain_report.h"
#include "tower_cases.h"

int main(int argc, char** argv) {
    static constexpr TowerProgram EXPLAIN = {nullptr, MAX_CASE_BLOCKS, report_explained_case};
    static constexpr BatchProgram PROGRAM = {
        "tower_explain",
        TOWER_CASE_FILE,
        TOWER_INPUT_FORMAT,
        TOWER_ANSWERS
        "followed by one line per level of such a tower, bottom first:\n"
        "\"  block I: base L x S, height H\", block I of the case turned to a base of\n"
        "L by S.\n",
        run_tower_cases,
        &EXPLAIN};
    return batch_main(PROGRAM, argc, argv);
}
