#include "progress.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <ctime>

namespace {

// Work units between two looks at the clock: a few milliseconds of the cheapest work.
constexpr std::int64_t CLOCK_STRIDE = std::int64_t{1} << 24;
// The line appears after a second and is refreshed at most four times a second.
constexpr std::int64_t FIRST_SHOW_NS = 1000000000;
constexpr std::int64_t REFRESH_NS = 250000000;

const char* program_name = "";
std::int64_t start_ns = 0;
std::int64_t next_show_ns = 0;
bool shown = false;

std::int64_t now_ns() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

}  // namespace

void progress_start(const char* program) {
    if (isatty(STDERR_FILENO) == 0) return;
    program_name = program;
    progress_state::on = true;
    start_ns = now_ns();
    next_show_ns = start_ns + FIRST_SHOW_NS;
    progress_state::budget = CLOCK_STRIDE;
}

bool progress_check_clock() {
    progress_state::budget = CLOCK_STRIDE;
    const std::int64_t now = now_ns();
    if (now < next_show_ns) return false;
    next_show_ns = now + REFRESH_NS;
    return true;
}

void progress_show(const char* format, ...) {
    char text[160];
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // Back to the start of the line, the new text, and the rest of the old line cleared.
    std::fprintf(stderr, "\r%s: %s\033[K", program_name, text);
    std::fflush(stderr);
    shown = true;
}

void progress_erase() {
    if (!shown) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    shown = false;
}
