#include "step_range.h"

#include "counting_limits.h"
#include "ring_cases.h"

namespace {

// Reads the decimal digits at text, up to the first other byte, into value; false without a digit
// or past MAX_STEP.
bool read_step(const char*& text, std::int32_t& value) {
    std::int64_t read = 0;
    const char* start = text;
    for (; *text >= '0' && *text <= '9'; ++text) {
        read = read * 10 + (*text - '0');
        if (read > MAX_STEP) return false;
    }
    value = static_cast<std::int32_t>(read);
    return text != start;
}

}  // namespace

bool read_step_range(const char* text, StepRange& range) {
    StepRange read;
    if (!read_step(text, read.first) || *text++ != '-' || !read_step(text, read.last) ||
        *text != '\0') {
        return false;
    }
    if (read.first < 2 || read.last < read.first) return false;
    range = read;
    return true;
}

bool run_step_range_cases(NumberReader& reader, ReportWriter& writer, BatchFailure& failure,
                          const void* context) {
    const StepRange& range = *static_cast<const StepRange*>(context);
    return run_ring_cases(reader, writer, failure, RingSearch{range.first, range.last, true});
}
