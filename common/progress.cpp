#include "progress.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// Work units between two looks at the clock: a few milliseconds of the cheapest work.
constexpr std::int64_t CLOCK_STRIDE = std::int64_t{1} << 24;
// The line appears after a second and is refreshed at most four times a second; the hook is
// called about once a second.
constexpr std::int64_t FIRST_SHOW_NS = 1000000000;
constexpr std::int64_t REFRESH_NS = 250000000;
constexpr std::int64_t HOOK_NS = 1000000000;
// The width of a terminal that does not say.
constexpr int DEFAULT_WIDTH = 80;
// What a terminal echoes where the cursor stands when an interrupt or a quit is typed ("^C",
// "^\"), and the columns the line leaves free at the right for it: the echo must neither wrap
// (the erasure would then clear only the new row, the line left standing above it) nor end in the
// last column, where a terminal without a pending wrap moves to the next row at once.
constexpr int ECHO_COLUMNS = 2;
constexpr int FREE_COLUMNS = ECHO_COLUMNS + 1;

const char* program_name = "";
bool line_on = false;
// A terminal that may not know the escape sequence that clears the rest of a line (TERM dumb or
// unset): the line is overwritten with blanks instead.
bool plain_terminal = false;
// Where the answers go: a terminal, where they would land glued to the line, or a pipe or socket,
// whose reader may copy them to the terminal a moment later (tee, say). Answers to a file never
// reach the terminal, so they need no room there.
bool output_on_terminal = false;
bool output_copied = false;
// Whether each look at the clock also looks whether that pipe or socket still has a reader.
bool output_watched = false;
void (*hook)() = nullptr;
std::int64_t next_show_ns = 0;
std::int64_t next_hook_ns = 0;
// The columns of the line on the terminal, 0 when there is none; read by the signal handler.
volatile std::sig_atomic_t shown = 0;
// The signals that end a run whose line must not stay behind: an interrupt or a quit from the
// keyboard, a request to end, a terminal hung up. (A pipe closed under the output raises SIGPIPE
// only in a hand-over of the answers, which erases the line first.)
constexpr int ENDING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

std::int64_t now_ns() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

int terminal_width() {
    winsize size{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return DEFAULT_WIDTH;
}

void put_blanks(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) std::fputc(' ', stderr);
}

// Writes what erases a line of columns columns, with write(2) alone, so that a signal handler may
// call it; returns false when a write fails.
bool write_erasure(std::size_t columns) {
    static constexpr char BLANKS[64] = {
        ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
        ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
        ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
        ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    if (!plain_terminal) return write(STDERR_FILENO, "\r\033[K", 4) == 4;
    if (write(STDERR_FILENO, "\r", 1) != 1) return false;
    while (columns > 0) {
        const std::size_t piece = std::min(columns, sizeof BLANKS);
        if (write(STDERR_FILENO, BLANKS, piece) != static_cast<ssize_t>(piece)) return false;
        columns -= piece;
    }
    return write(STDERR_FILENO, "\r", 1) == 1;
}

// Erases the line, and the echo of the key that sent the signal where it was typed, then ends the
// program as the signal would have without this handler: the parent sees the same status.
void erase_and_end(int signal_number) {
    if (shown != 0) write_erasure(static_cast<std::size_t>(shown) + ECHO_COLUMNS);
    shown = 0;
    // SA_RESETHAND has put back the default action, which the raised signal takes once the
    // handler returns.
    raise(signal_number);
}

// Catches the ending signals that would end the program by default, so that the line is erased
// first; a signal the program was started to ignore stays ignored.
void catch_ending_signals() {
    for (const int signal_number : ENDING_SIGNALS) {
        struct sigaction old {};
        if (sigaction(signal_number, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
        struct sigaction action {};
        action.sa_handler = erase_and_end;
        sigemptyset(&action.sa_mask);
        for (const int other : ENDING_SIGNALS) sigaddset(&action.sa_mask, other);
        action.sa_flags = SA_RESETHAND;
        sigaction(signal_number, &action, nullptr);
    }
}

// Ends the run as a write to standard output would, by SIGPIPE, once the pipe or socket it is has
// no reader: the next answer, which would meet the closed end, may be far off (a long search), and
// until then the run would go on for nothing. The line is erased first, as before every write.
void end_if_output_unread() {
    if (!output_watched) return;
    pollfd output = {STDOUT_FILENO, 0, 0};
    if (poll(&output, 1, 0) != 1 || (output.revents & (POLLERR | POLLHUP)) == 0) return;
    progress_erase();
    output_watched = false;
    raise(SIGPIPE);
    // Still here: SIGPIPE is ignored or blocked, and the next write fails and says so, as it
    // would have without this look.
}

// Looks at the clock: ends the run if its output has lost its reader, calls the hook when its
// second is up, and returns the time.
std::int64_t look_at_clock() {
    progress_state::budget = CLOCK_STRIDE;
    end_if_output_unread();
    const std::int64_t now = now_ns();
    if (hook != nullptr && now >= next_hook_ns) {
        next_hook_ns = now + HOOK_NS;
        hook();
    }
    return now;
}

}  // namespace

void progress_start(const char* program, void (*each_second)()) {
    program_name = program;
    line_on = isatty(STDERR_FILENO) != 0;
    const char* term = std::getenv("TERM");
    plain_terminal = term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0;
    hook = each_second;
    output_on_terminal = isatty(STDOUT_FILENO) != 0;
    struct stat output {};
    output_copied = fstat(STDOUT_FILENO, &output) == 0 &&
                    (S_ISFIFO(output.st_mode) || S_ISSOCK(output.st_mode));
    output_watched = output_copied;
    if (line_on) catch_ending_signals();
    if (!line_on && hook == nullptr) return;
    progress_state::on = true;
    const std::int64_t start_ns = now_ns();
    next_show_ns = start_ns + FIRST_SHOW_NS;
    next_hook_ns = start_ns + HOOK_NS;
    progress_state::budget = CLOCK_STRIDE;
}

bool progress_check_clock() {
    const std::int64_t now = look_at_clock();
    if (!line_on || now < next_show_ns) return false;
    next_show_ns = now + REFRESH_NS;
    return true;
}

void progress_reading() {
    if (progress_state::on) look_at_clock();
}

void progress_show(const char* format, ...) {
    char text[160];
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    char line[256];
    std::snprintf(line, sizeof line, "%s: %s", program_name, text);
    // Short of the last columns, so that neither the cursor nor the echo of a typed interrupt
    // wraps onto a row of its own: a wrapped line is not overwritten by the next refresh, nor by
    // the erasure.
    const int width = terminal_width();
    if (width <= FREE_COLUMNS) {
        progress_erase();
        return;
    }
    const auto room = static_cast<std::size_t>(width - FREE_COLUMNS);
    const std::size_t length = std::min(std::strlen(line), room);
    // The handler of an ending signal erases as many columns as may show while the line is being
    // written: the old line's and the new one's, from before the first byte goes out.
    const auto before = static_cast<std::size_t>(shown);
    shown = static_cast<std::sig_atomic_t>(std::max({before, length, std::size_t{1}}));
    std::fputc('\r', stderr);
    std::fwrite(line, 1, length, stderr);
    if (plain_terminal) {
        // Blanks over what is left of a longer line before, and back to the end of the text.
        if (before > length) {
            put_blanks(before - length);
            std::fputc('\r', stderr);
            std::fwrite(line, 1, length, stderr);
        }
    } else {
        std::fputs("\033[K", stderr);
    }
    std::fflush(stderr);
    shown = static_cast<std::sig_atomic_t>(std::max<std::size_t>(length, 1));
}

void progress_erase() {
    if (shown == 0) return;
    std::fflush(stderr);
    write_erasure(static_cast<std::size_t>(shown));
    shown = 0;
}

void progress_make_way() {
    if (!line_on || !(output_on_terminal || output_copied)) return;
    progress_erase();
    // What is handed over to a pipe may reach the terminal a moment later through another program
    // (standard output piped to tee, say): the line stays away until it has. (Not for a file: the
    // hand-over of the clock's hook comes just before a refresh, which would then never come when
    // each piece of work lasts longer than the hook's second.)
    if (output_copied) next_show_ns = std::max(next_show_ns, now_ns() + REFRESH_NS);
}
