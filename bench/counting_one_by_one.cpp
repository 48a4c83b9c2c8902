// counting_one_by_one: counting_out as it answered a file before the sieve, for the benchmark: the
// same entry point, reader, writer and lane searches, but each ring searched on its own as soon as
// it is read. Refuses (exit status 1) what the benchmark never writes: a number it cannot read and
// a ring of 1.
#include "counting_cases.h"
#include "counting_solver.h"

namespace {

bool answer_one_by_one(NumberReader& reader, ReportWriter& writer, BatchFailure& failure,
                       const void* /*context*/) {
    for (;;) {
        std::int32_t ring_size = 0;
        const ReadResult result = read_number(reader, ring_size);
        if (result != ReadResult::number || ring_size == 1) return fail(failure, "not a ring");
        if (ring_size == 0) return true;
        write_number_line(writer, least_step(ring_size));
    }
}

}  // namespace

int main(int argc, char** argv) {
    static constexpr BatchProgram PROGRAM = {
        "counting_one_by_one",       COUNTING_OUT_FILE,
        "ring sizes, ended by 0.\n", "the least step of each ring, searched one by one.\n",
        answer_one_by_one,           nullptr};
    return batch_main(PROGRAM, argc, argv);
}
