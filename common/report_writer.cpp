#include "report_writer.h"

#include <poll.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>

#include "progress.h"

namespace {

// Room for the longest line, "Case -2147483648: maximum height = -2147483648\n" (47 bytes), and
// for the bytes that put_int may store past its number.
constexpr std::size_t LONGEST_LINE = 64;

// The fixed texts of the report line, padded with zeros to whole words: a line writer may copy
// one whole and write the next piece over the padding.
constexpr char REPORT_CASE[8] = "Case ";
constexpr std::size_t REPORT_CASE_LENGTH = 5;
constexpr char REPORT_HEIGHT[24] = ": maximum height = ";
constexpr std::size_t REPORT_HEIGHT_LENGTH = 19;
static_assert(REPORT_CASE[REPORT_CASE_LENGTH - 1] == ' ' && REPORT_CASE[REPORT_CASE_LENGTH] == 0);
static_assert(REPORT_HEIGHT[REPORT_HEIGHT_LENGTH - 1] == ' ' &&
              REPORT_HEIGHT[REPORT_HEIGHT_LENGTH] == 0);

void hand_over(ReportWriter& w) {
    if (w.used != 0 && w.error_number == 0) {
        // Answers that go to a terminal must not land on the progress line.
        if (w.each_line) progress_erase();
        if (w.descriptor != -1) {
            w.error_number = write_all(w.descriptor, w.buffer, w.used);
        } else {
            errno = 0;
            if (std::fwrite(w.buffer, 1, w.used, w.stream) != w.used) {
                w.error_number = errno != 0 ? errno : EIO;
            }
        }
    }
    w.used = 0;
}

char* make_room(ReportWriter& w) {
    if (WRITE_BUFFER_SIZE - w.used < LONGEST_LINE) hand_over(w);
    return w.buffer + w.used;
}

// The 8 decimal digits of value, with leading zeros, as digit values, the first one in the lowest
// byte. REQUIRES: value < 10^8.
std::uint64_t eight_digits(std::uint32_t value) {
    // The first 4 digits in the lower 32 bits, the last 4 in the upper. Each half y < 10^4 then
    // splits into y / 100 in its lower 16 bits and y % 100 in its upper, and each quarter z < 100
    // into z / 10 in its lower byte and z % 10 in its upper. The quotients come by multiplying by
    // a rounded-up reciprocal: y * 5243 >> 19 is y / 100 for every y < 10^4, z * 103 >> 10 is
    // z / 10 for every z < 100, and the products stay below 2^32 and 2^16, within their lanes.
    std::uint64_t x = value / 10000 + (std::uint64_t{value % 10000} << 32);
    const std::uint64_t hundreds = ((x * 5243) >> 19) & 0x0000007f0000007fu;
    x = hundreds + ((x - hundreds * 100) << 16);
    const std::uint64_t tens = ((x * 103) >> 10) & 0x000f000f000f000fu;
    return tens + ((x - tens * 10) << 8);
}

// Writes the 8 bytes of text, the lowest first, at out.
void put_eight(char* out, std::uint64_t text) {
    if constexpr (std::endian::native == std::endian::big) text = __builtin_bswap64(text);
    std::memcpy(out, &text, sizeof text);
}

constexpr std::uint64_t ZEROS = 0x3030303030303030u;  // '0' in every byte

// Writes value in decimal at out and returns the end. Stores at most 11 bytes from out on, up to
// 7 of them past the end it returns (LONGEST_LINE leaves room for them).
[[gnu::always_inline]] inline char* put_int(char* out, std::int32_t value) {
    // Through unsigned arithmetic, so the smallest value needs no special case.
    std::uint32_t magnitude = static_cast<std::uint32_t>(value);
    if (value < 0) {
        *out++ = '-';
        magnitude = 0u - magnitude;
    }
    if (magnitude < 100000000) {
        // Without the leading zeros, which are the lowest zero bytes; 0 keeps its one digit.
        const std::uint64_t digits = eight_digits(magnitude);
        const int zeros = std::countr_zero(digits | std::uint64_t{1} << 56) / 8;
        put_eight(out, (digits >> (8 * zeros)) | ZEROS);
        return out + (8 - zeros);
    }
    // 9 or 10 digits: the first one or two, then 8.
    const std::uint32_t first = magnitude / 100000000;
    if (first >= 10) *out++ = static_cast<char>('0' + first / 10);
    *out++ = static_cast<char>('0' + first % 10);
    put_eight(out, eight_digits(magnitude % 100000000) | ZEROS);
    return out + 8;
}

// Writes value in decimal at out and returns the end. Stores at most 20 bytes from out on, up to
// 7 of them past the end it returns.
char* put_int64(char* out, std::int64_t value) {
    std::uint64_t magnitude = static_cast<std::uint64_t>(value);
    if (value < 0) {
        *out++ = '-';
        magnitude = 0u - magnitude;
    }
    if (magnitude < 100000000) return put_int(out, static_cast<std::int32_t>(magnitude));
    // Up to 19 digits: the first 1 to 3, then two groups of 8 where they are needed.
    std::uint64_t low = magnitude % 100000000;
    std::uint64_t high = magnitude / 100000000;
    if (high >= 100000000) {
        out = put_int(out, static_cast<std::int32_t>(high / 100000000));
        put_eight(out, eight_digits(static_cast<std::uint32_t>(high % 100000000)) | ZEROS);
        out += 8;
    } else {
        out = put_int(out, static_cast<std::int32_t>(high));
    }
    put_eight(out, eight_digits(static_cast<std::uint32_t>(low)) | ZEROS);
    return out + 8;
}

// The room make_room keeps, for lines that may be longer than LONGEST_LINE.
char* make_room_for(ReportWriter& w, std::size_t length) {
    if (WRITE_BUFFER_SIZE - w.used < length) hand_over(w);
    return w.buffer + w.used;
}

char* put_text(char* out, const char* text, std::size_t length) {
    std::memcpy(out, text, length);
    return out + length;
}

// Takes the line that ends at out into the buffer; a terminal gets it at once.
void line_done(ReportWriter& w, char* out) {
    w.used = static_cast<std::size_t>(out - w.buffer);
    if (w.each_line) hand_over(w);
}

}  // namespace

int write_all(int descriptor, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t wrote = write(descriptor, data, size);
        if (wrote > 0) {
            data += wrote;
            size -= static_cast<std::size_t>(wrote);
        } else if (wrote == 0) {
            return EIO;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd ready = {descriptor, POLLOUT, 0};
            if (poll(&ready, 1, -1) < 0 && errno != EINTR) return errno;
        } else if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

void writer_attach(ReportWriter& w, int descriptor, bool each_line) {
    w.descriptor = descriptor;
    w.stream = nullptr;
    w.each_line = each_line;
    w.used = 0;
    w.error_number = 0;
}

void writer_attach(ReportWriter& w, std::FILE* stream) {
    w.descriptor = -1;
    w.stream = stream;
    w.each_line = false;
    w.used = 0;
    w.error_number = 0;
}

void write_tower_report(ReportWriter& w, std::int32_t case_number, std::int32_t height) {
    char* out = make_room(w);
    out = put_text(out, REPORT_CASE, REPORT_CASE_LENGTH);
    out = put_int(out, case_number);
    out = put_text(out, REPORT_HEIGHT, REPORT_HEIGHT_LENGTH);
    out = put_int(out, height);
    *out++ = '\n';
    line_done(w, out);
}

namespace {

// A case number of 1 to 8 digits, counted on in its text: digit j from the end in byte j of
// text (the lowest byte the last digit), held as the digit plus 0xf6, so that '9' is 0xff and
// adding 1 carries into the next digit by itself; the bytes above the digits are 0.
struct DigitCounter {
    std::uint64_t text;
    int digits;
    std::uint64_t limit;  // the smallest text with more digits
};

constexpr std::uint64_t EXCESS = 0xf6f6f6f6f6f6f6f6u;  // 0xf6 in every byte

DigitCounter digit_counter(std::uint32_t value) {
    DigitCounter counter = {0, 0, 0};
    do {
        counter.text |= std::uint64_t{value % 10 + 0xf6} << (8 * counter.digits++);
        value /= 10;
    } while (value != 0);
    counter.limit =
        counter.digits < 8 ? std::uint64_t{1} << (8 * counter.digits) : ~std::uint64_t{0};
    return counter;
}

// The counter's digits in text, the first digit in the lowest byte (as load_little_endian would
// read them from memory), in its lowest counter.digits bytes.
std::uint64_t counter_digits(const DigitCounter& counter) {
    const int unused = 8 * (8 - counter.digits);
    // Each digit byte is at least 0xf6, so taking 0xc6 off it borrows nothing: digit + '0'.
    std::uint64_t text = counter.text - ((EXCESS - 0x3030303030303030u) >> unused);
    // Last digit in the highest byte, then down to the lowest bytes.
    return __builtin_bswap64(text) >> unused;
}

// Counts one on. The digits that carried are left at 0; a carry out of the first digit makes
// another digit, which the caller counts from the value.
void count_on(DigitCounter& counter) {
    counter.text += 1;
    // The bytes below the lowest set bit's are the digits that went from '9' to 0.
    const std::uint64_t carried = (std::uint64_t{1} << (std::countr_zero(counter.text) & ~7)) - 1;
    counter.text |= EXCESS & carried;
}

}  // namespace

void write_tower_reports(ReportWriter& w, std::int32_t first_case, std::int32_t cases,
                         const std::int32_t* heights) {
    // A terminal gets each line as it is done. The counter holds 8 digits, and the case after the
    // last is counted too.
    if (w.each_line || first_case > 99999999 - cases) {
        for (std::int32_t i = 0; i < cases; ++i) write_tower_report(w, first_case + i, heights[i]);
        return;
    }
    DigitCounter counter = digit_counter(static_cast<std::uint32_t>(first_case));
    for (std::int32_t i = 0; i < cases; ++i) {
        char* out = make_room(w);
        // Whole words, each written over by the next piece.
        std::memcpy(out, REPORT_CASE, sizeof REPORT_CASE);
        put_eight(out + REPORT_CASE_LENGTH, counter_digits(counter));
        out += REPORT_CASE_LENGTH + counter.digits;
        std::memcpy(out, REPORT_HEIGHT, sizeof REPORT_HEIGHT);
        out = put_int(out + REPORT_HEIGHT_LENGTH, heights[i]);
        *out++ = '\n';
        w.used = static_cast<std::size_t>(out - w.buffer);
        count_on(counter);
        if (counter.text >= counter.limit) {
            counter = digit_counter(static_cast<std::uint32_t>(first_case + i + 1));
        }
    }
}

void write_tall_tower_report(ReportWriter& w, std::int32_t case_number, std::int64_t height) {
    // "Case -2147483648: maximum height = -9223372036854775808\n" and 7 bytes past it.
    char* out = make_room_for(w, 64);
    out = put_text(out, REPORT_CASE, REPORT_CASE_LENGTH);
    out = put_int(out, case_number);
    out = put_text(out, REPORT_HEIGHT, REPORT_HEIGHT_LENGTH);
    out = put_int64(out, height);
    *out++ = '\n';
    line_done(w, out);
}

void write_tower_level(ReportWriter& w, std::int32_t block, std::int32_t long_side,
                       std::int32_t short_side, std::int32_t height) {
    static constexpr char BLOCK[] = "  block ";
    static constexpr char BASE[] = ": base ";
    static constexpr char BY[] = " x ";
    static constexpr char HEIGHT[] = ", height ";
    // Four numbers of at most 11 bytes and 27 bytes of text, and 7 bytes past the last number.
    char* out = make_room_for(w, 80);
    out = put_text(out, BLOCK, sizeof BLOCK - 1);
    out = put_int(out, block);
    out = put_text(out, BASE, sizeof BASE - 1);
    out = put_int(out, long_side);
    out = put_text(out, BY, sizeof BY - 1);
    out = put_int(out, short_side);
    out = put_text(out, HEIGHT, sizeof HEIGHT - 1);
    out = put_int(out, height);
    *out++ = '\n';
    line_done(w, out);
}

void write_text(ReportWriter& w, const char* text, std::size_t length) {
    line_done(w, put_text(make_room_for(w, length), text, length));
}

void write_number_line(ReportWriter& w, std::int32_t value) {
    char* out = put_int(make_room(w), value);
    *out++ = '\n';
    line_done(w, out);
}

bool writer_hand_over(ReportWriter& w) {
    hand_over(w);
    return w.error_number == 0;
}

bool writer_flush(ReportWriter& w) {
    hand_over(w);
    errno = 0;
    if (w.error_number == 0 && w.stream != nullptr && std::fflush(w.stream) != 0) {
        w.error_number = errno != 0 ? errno : EIO;
    }
    return w.error_number == 0;
}
