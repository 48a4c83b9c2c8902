// counting_out: for every ring size in the counting-out file, the least step that leaves
// element 2 last.
#include "counting_cases.h"

int main() { return batch_main("counting_out", COUNTING_OUT_FILE, run_counting_cases); }
