/*
 * Formats answer lines straight into the writer's buffer and passes them to its stream in blocks.
 * Each line first gets room for its full length, so the put helpers check no bounds, and it counts
 * as used once complete. The first stream error is kept: later output is then dropped, and
 * writer_flush returns false.
 */
#include "report_writer.h"

#include <cerrno>
#include <cstring>

namespace {

// The longest line: "Case -2147483648: maximum height = -2147483648\n".
constexpr std::size_t LONGEST_LINE = 64;

// Empties the buffer even when the write fails, so later lines still find room.
void hand_over(ReportWriter& w) {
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

// Writes value in decimal at out and returns the end.
char* put_int(char* out, std::int32_t value) {
    // Through unsigned arithmetic, so the smallest value needs no special case.
    std::uint32_t magnitude = static_cast<std::uint32_t>(value);
    if (value < 0) {
        *out++ = '-';
        // For -2147483648 the word is 2147483648, and subtracting it from 0 wraps to 2147483648,
        // the right magnitude.
        magnitude = 0u - magnitude;
    }
    char digits[10];
    int n = 0;
    // Digits come out last first, and the body runs once for 0, so 0 prints as one digit.
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    while (n > 0) *out++ = digits[--n];
    return out;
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
    // A full fwrite may only have reached the stream's own buffer, so the flush can still fail.
    if (w.error_number == 0 && std::fflush(w.stream) != 0) {
        w.error_number = errno != 0 ? errno : EIO;
    }
    return w.error_number == 0;
}
