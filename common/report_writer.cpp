#include "report_writer.h"

#include <cerrno>
#include <cstring>

#include "progress.h"

namespace {

// The longest line: "Case -2147483648: maximum height = -2147483648\n".
constexpr std::size_t LONGEST_LINE = 64;

void hand_over(ReportWriter& w) {
    // Answers that go to a terminal must not land on the progress line.
    progress_erase();
    errno = 0;
    if (w.used != 0 && w.error_number == 0 &&
        std::fwrite(w.buffer, 1, w.used, w.stream) != w.used) {
        w.error_number = errno != 0 ? errno : EIO;
    }
    w.used = 0;
}

char* make_room(ReportWriter& w) {
    if (WRITE_BUFFER_SIZE - w.used < LONGEST_LINE) hand_over(w);
    return w.buffer + w.used;
}

// "00" to "99", for writing two digits at a time.
constexpr char DIGIT_PAIRS[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes value in decimal at out and returns the end.
char* put_int(char* out, std::int32_t value) {
    // Through unsigned arithmetic, so the smallest value needs no special case.
    std::uint32_t magnitude = static_cast<std::uint32_t>(value);
    if (value < 0) {
        *out++ = '-';
        magnitude = 0u - magnitude;
    }
    char digits[10];
    int n = 10;  // digits[n..9] hold the digits written so far
    while (magnitude >= 100) {
        const std::uint32_t pair = magnitude % 100;
        magnitude /= 100;
        n -= 2;
        std::memcpy(digits + n, DIGIT_PAIRS + 2 * pair, 2);
    }
    if (magnitude >= 10) {
        n -= 2;
        std::memcpy(digits + n, DIGIT_PAIRS + 2 * magnitude, 2);
    } else {
        digits[--n] = static_cast<char>('0' + magnitude);
    }
    std::memcpy(out, digits + n, static_cast<std::size_t>(10 - n));
    return out + (10 - n);
}

char* put_text(char* out, const char* text, std::size_t length) {
    std::memcpy(out, text, length);
    return out + length;
}

}  // namespace

void writer_attach(ReportWriter& w, std::FILE* stream) {
    w.stream = stream;
    w.used = 0;
    w.error_number = 0;
}

void write_tower_report(ReportWriter& w, std::int32_t case_number, std::int32_t height) {
    static constexpr char CASE[] = "Case ";
    static constexpr char HEIGHT[] = ": maximum height = ";
    char* out = make_room(w);
    out = put_text(out, CASE, sizeof CASE - 1);
    out = put_int(out, case_number);
    out = put_text(out, HEIGHT, sizeof HEIGHT - 1);
    out = put_int(out, height);
    *out++ = '\n';
    w.used = static_cast<std::size_t>(out - w.buffer);
}

void write_number_line(ReportWriter& w, std::int32_t value) {
    char* out = put_int(make_room(w), value);
    *out++ = '\n';
    w.used = static_cast<std::size_t>(out - w.buffer);
}

bool writer_flush(ReportWriter& w) {
    hand_over(w);
    errno = 0;
    if (w.error_number == 0 && std::fflush(w.stream) != 0) {
        w.error_number = errno != 0 ? errno : EIO;
    }
    return w.error_number == 0;
}
