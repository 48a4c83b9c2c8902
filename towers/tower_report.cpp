#include "tower_report.h"

#include <bit>
#include <cstring>

#include "decimal_text.h"

namespace {

// The longest line, "Case -2147483648: maximum height = -9223372036854775808\n", and the 7
// bytes put_int64 may store past it.
static_assert(56 + 7 <= LINE_ROOM);

// The fixed texts of the report line, padded with zeros to whole words: a line writer may copy
// one whole and write the next piece over the padding.
constexpr char REPORT_CASE[8] = "Case ";
constexpr std::size_t REPORT_CASE_LENGTH = 5;
constexpr char REPORT_HEIGHT[24] = ": maximum height = ";
constexpr std::size_t REPORT_HEIGHT_LENGTH = 19;
static_assert(REPORT_CASE[REPORT_CASE_LENGTH - 1] == ' ' && REPORT_CASE[REPORT_CASE_LENGTH] == 0);
static_assert(REPORT_HEIGHT[REPORT_HEIGHT_LENGTH - 1] == ' ' &&
              REPORT_HEIGHT[REPORT_HEIGHT_LENGTH] == 0);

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

// A height beyond 32 bits, apart from the line writers' loops.
[[gnu::noinline]] char* put_tall_height(char* out, std::int64_t height) {
    return put_int64(out, height);
}

// Writes a height in decimal, as put_int64 does; inline by put_int when it fits 32 bits, as
// nearly every height does.
[[gnu::always_inline]] inline char* put_height(char* out, std::int64_t height) {
    const std::int32_t narrow = static_cast<std::int32_t>(height);
    return narrow == height ? put_int(out, narrow) : put_tall_height(out, height);
}

}  // namespace

void write_tower_report(ReportWriter& w, std::int32_t case_number, std::int64_t height) {
    char* out = writer_line_room(w, LINE_ROOM);
    out = put_text(out, REPORT_CASE, REPORT_CASE_LENGTH);
    out = put_int(out, case_number);
    out = put_text(out, REPORT_HEIGHT, REPORT_HEIGHT_LENGTH);
    out = put_height(out, height);
    *out++ = '\n';
    writer_line_done(w, out);
}

void write_tower_reports(ReportWriter& w, std::int32_t first_case, std::int32_t cases,
                         const std::int64_t* heights) {
    // A terminal gets each line as it is done. The counter holds 8 digits, and the case after the
    // last is counted too.
    if (w.each_line || first_case > 99999999 - cases) {
        for (std::int32_t i = 0; i < cases; ++i) write_tower_report(w, first_case + i, heights[i]);
        return;
    }
    DigitCounter counter = digit_counter(static_cast<std::uint32_t>(first_case));
    for (std::int32_t i = 0; i < cases; ++i) {
        char* out = writer_line_room(w, LINE_ROOM);
        // Whole words, each written over by the next piece.
        std::memcpy(out, REPORT_CASE, sizeof REPORT_CASE);
        put_eight(out + REPORT_CASE_LENGTH, counter_digits(counter));
        out += REPORT_CASE_LENGTH + counter.digits;
        std::memcpy(out, REPORT_HEIGHT, sizeof REPORT_HEIGHT);
        out = put_height(out + REPORT_HEIGHT_LENGTH, heights[i]);
        *out++ = '\n';
        w.used = static_cast<std::size_t>(out - w.buffer);
        count_on(counter);
        if (counter.text >= counter.limit) {
            counter = digit_counter(static_cast<std::uint32_t>(first_case + i + 1));
        }
    }
}
