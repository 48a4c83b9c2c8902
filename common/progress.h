// The progress line: where a long run is, on standard error, when that is a terminal. It appears
// once a run has lasted about a second, is refreshed a few times a second, and is erased before
// the program ends, prints a message or hands its answers to a terminal. Where standard error is
// not a terminal nothing is shown, and the loops pay one branch per call.
#pragma once

#include <cstdint>

namespace progress_state {

inline bool on = false;
// Work left before the clock is looked at again; never positive when the line is off.
inline std::int64_t budget = 0;

}  // namespace progress_state

// Whether the line is shown at all in this run.
inline bool progress_on() {
    return progress_state::on;
}

// Turns the line on for program when standard error is a terminal. Called once, by batch_main.
void progress_start(const char* program);

// The slow part of progress_due: resets the budget, returns whether a refresh is due.
bool progress_check_clock();

// Counts work units done (a case loop's estimate of its cost, say a case's blocks cubed, or the
// steps times the ring size of a search) and returns true when the line is due for a refresh: the
// caller then calls progress_show. Looks at the clock only every few million units.
inline bool progress_due(std::int64_t work) {
    if (progress_state::budget <= 0) return false;
    progress_state::budget -= work;
    if (progress_state::budget > 0) return false;
    return progress_check_clock();
}

// Shows "<program>: <text>" as the progress line, text formatted as printf formats it.
void progress_show(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Erases the progress line if it is shown.
void progress_erase();
