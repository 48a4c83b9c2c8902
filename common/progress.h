// The progress clock and the progress line. The line shows where a long run is, on standard
// error, when that is a terminal. It appears once a run has lasted about a second, is refreshed a
// few times a second, and is erased before the program ends, prints a message or hands over its
// answers, and when a signal ends the program. The same clock calls a hook about once a second (the
// entry point hands the buffered answers to the output from it), so that a run that is interrupted
// loses at most the last second of them, and ends the run soon after its output, a pipe or
// socket, has lost its reader. With neither line nor hook, the loops pay one branch per call.
#pragma once

#include <cstdint>

namespace progress_state {

inline bool on = false;
// Work left before the clock is looked at again; never positive when the clock is off.
inline std::int64_t budget = 0;

}  // namespace progress_state

// Whether the clock runs in this run: a search that can go in pieces then calls progress_due
// between them.
inline bool progress_on() {
    return progress_state::on;
}

// Starts the clock for program: the line when standard error is a terminal, and each_second
// (unless null) about once a second from progress_due. Called once, by batch_main.
void progress_start(const char* program, void (*each_second)());

// The slow part of progress_due: resets the budget; when standard output is a pipe or socket that
// has lost its reader, erases the line and raises SIGPIPE, as the next write would (which returns
// only where SIGPIPE is ignored or blocked); calls the hook when its second is up; returns whether
// a refresh of the line is due.
bool progress_check_clock();

// For each read of the input, which can go on long with no case done (across a long stretch of
// white space or of leading zeros in a file, say): looks at the clock as progress_check_clock
// does, so that the hook still gets its second, but leaves the line to the next progress_due.
void progress_reading();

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

// Before output is handed over that may reach the terminal (standard output a terminal, or a pipe
// or socket whose reader may copy it there): erases the line and, for a pipe or socket, keeps it
// away for a moment, so that the output starts a line of its own even where another program
// copies it to the terminal.
void progress_make_way();
