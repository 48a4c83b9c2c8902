// counting_out: for every ring size in the counting-out file, the least step that leaves
// element 2 last.
#include "counting_cases.h"

int main(int argc, char** argv) {
    static constexpr BatchProgram PROGRAM = {
        "counting_out",
        COUNTING_OUT_FILE,
        "integers separated by white space, one ring size N per case; the number 0\n"
        "ends the input.\n",
        "the least step m, from 2 upward, that leaves element 2 last in a ring of N\n"
        "elements when element 1 goes first and then every m-th element, counting on\n"
        "from the next.\n",
        run_counting_cases,
        nullptr};
    return batch_main(PROGRAM, argc, argv);
}
