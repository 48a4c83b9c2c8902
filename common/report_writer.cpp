#include "report_writer.h"

#include <bit>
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

// The number of decimal digits of magnitude, 1 to 10.
int decimal_length(std::uint32_t magnitude) {
    static constexpr std::uint32_t POWERS[] = {1,      10,      100,      1000,      10000,
                                               100000, 1000000, 10000000, 100000000, 1000000000};
    // 1233 / 4096 is just above log10(2): bits * 1233 / 4096 is the length, or one more, of the
    // smallest number of that many bits, so one comparison settles it.
    // (0 counts as 1, which has one digit too.)
    const std::uint32_t at_least_one = magnitude | 1;
    const int guess = static_cast<int>((std::bit_width(at_least_one) * 1233) >> 12);
    return guess + 1 - (at_least_one < POWERS[guess]);
}

// Writes value in decimal at out and returns the end.
char* put_int(char* out, std::int32_t value) {
    // Through unsigned arithmetic, so the smallest value needs no special case.
    std::uint32_t magnitude = static_cast<std::uint32_t>(value);
    if (value < 0) {
        *out++ = '-';
        magnitude = 0u - magnitude;
    }
    // The digits from the last one back, two at a time, straight into their places.
    char* const end = out + decimal_length(magnitude);
    char* at = end;
    while (magnitude >= 100) {
        at -= 2;
        std::memcpy(at, DIGIT_PAIRS + 2 * (magnitude % 100), 2);
        magnitude /= 100;
    }
    if (magnitude >= 10) {
        std::memcpy(at - 2, DIGIT_PAIRS + 2 * magnitude, 2);
    } else {
        at[-1] = static_cast<char>('0' + magnitude);
    }
    return end;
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
    w.last_case = -1;
    w.case_length = 0;
}

// The digits of case_number in w.case_digits: the last ones counted on by one when case_number
// follows the last case, else written anew.
void note_case_number(ReportWriter& w, std::int32_t case_number) {
    if (w.last_case >= 0 && w.last_case < INT32_MAX && case_number == w.last_case + 1) {
        int at = w.case_length - 1;
        while (at >= 0 && w.case_digits[at] == '9') w.case_digits[at--] = '0';
        if (at >= 0) {
            ++w.case_digits[at];
        } else {
            std::memmove(w.case_digits + 1, w.case_digits, static_cast<std::size_t>(w.case_length));
            w.case_digits[0] = '1';
            ++w.case_length;
        }
    } else {
        w.case_length = static_cast<int>(put_int(w.case_digits, case_number) - w.case_digits);
    }
    w.last_case = case_number;
}

void write_tower_report(ReportWriter& w, std::int32_t case_number, std::int32_t height) {
    static constexpr char CASE[] = "Case ";
    static constexpr char HEIGHT[] = ": maximum height = ";
    note_case_number(w, case_number);
    char* out = make_room(w);
    out = put_text(out, CASE, sizeof CASE - 1);
    // At most 11 bytes: copied whole, the bytes past its length are overwritten below.
    std::memcpy(out, w.case_digits, sizeof w.case_digits - 1);
    out += w.case_length;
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
