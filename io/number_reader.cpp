#include "number_reader.h"

#include <cerrno>
#include <bit>
#include <cstring>

namespace {

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// Bytes kept in view at the start of a number, so that a sign and its first digit, and the text
// quoted in a message, never straddle a refill.
constexpr std::size_t LOOKAHEAD = 64;

// The number of digits (at most 8) that start the 8 bytes at p.
int leading_digits(const char* p) {
    std::uint64_t chunk;
    std::memcpy(&chunk, p, sizeof chunk);
    // Each byte becomes its digit value if it is a digit. A byte that is not a digit gets its top
    // bit set here; a carry can spoil only the bytes after it, which do not count.
    const std::uint64_t x = chunk ^ 0x3030303030303030u;
    const std::uint64_t not_digit = (x | (x + 0x7676767676767676u)) & 0x8080808080808080u;
    return not_digit == 0 ? 8 : std::countr_zero(not_digit) / 8;
}

// The value of the count (1 to 8) digits at p, all at once.
std::uint64_t digits_value(const char* p, int count) {
    std::uint64_t chunk;
    std::memcpy(&chunk, p, sizeof chunk);
    // The digits move to the top bytes; the zero bytes below them act as leading zeros.
    std::uint64_t v = (chunk ^ 0x3030303030303030u) << (64 - 8 * count);
    v = (v * 10 + (v >> 8)) & 0x00ff00ff00ff00ffu;
    v = (v * 100 + (v >> 16)) & 0x0000ffff0000ffffu;
    return (v * 10000 + (v >> 32)) & 0xffffffffu;
}

// Reads more of the stream behind the unread bytes, which move to the front of the buffer.
// Returns false when nothing more could be read.
bool refill(NumberReader& r) {
    if (r.stream_done) return false;
    std::size_t kept = r.end - r.pos;
    std::memmove(r.buffer, r.buffer + r.pos, kept);
    r.pos = 0;
    r.end = kept;
    errno = 0;
    std::size_t got = std::fread(r.buffer + kept, 1, READ_BUFFER_SIZE - kept, r.stream);
    r.end += got;
    r.buffer[r.end] = '\0';
    if (got < READ_BUFFER_SIZE - kept) {
        r.stream_done = true;
        if (std::ferror(r.stream)) r.error_number = errno != 0 ? errno : EIO;
    }
    return got > 0;
}

// Copies the text at pos (up to white space) into found, with unprintable bytes as '?'.
void note_found(NumberReader& r, std::size_t from) {
    std::size_t n = 0;
    for (std::size_t i = from; i < r.end && n + 1 < FOUND_TEXT_SIZE && !is_space(r.buffer[i]);
         ++i) {
        unsigned char c = static_cast<unsigned char>(r.buffer[i]);
        r.found[n++] = (c >= 0x20 && c < 0x7f) ? static_cast<char>(c) : '?';
    }
    r.found[n] = '\0';
}

}  // namespace

void reader_attach(NumberReader& r, std::FILE* stream) {
    r.stream = stream;
    r.pos = 0;
    r.end = 0;
    r.stream_done = false;
    r.error_number = 0;
    r.found[0] = '\0';
    r.buffer[0] = '\0';
}

ReadResult read_number(NumberReader& r, std::int32_t& value) {
    // White space; the '\0' after the buffered bytes stops the scan.
    const char* p = r.buffer + r.pos;
    for (;;) {
        while (is_space(*p)) ++p;
        r.pos = static_cast<std::size_t>(p - r.buffer);
        if (r.pos < r.end) break;
        if (!refill(r)) return r.error_number != 0 ? ReadResult::read_error : ReadResult::end_of_input;
        p = r.buffer + r.pos;
    }
    if (r.end - r.pos < LOOKAHEAD) {
        refill(r);
        if (r.error_number != 0) return ReadResult::read_error;
    }

    const std::size_t start = r.pos;
    p = r.buffer + r.pos;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    if (!is_digit(*p)) {
        note_found(r, start);
        return ReadResult::not_a_number;
    }
    // Up to 10 digits, all in view after the look-ahead, cannot overflow 64 bits.
    int digits = leading_digits(p);
    std::uint64_t magnitude = digits_value(p, digits);
    while (digits < 10 && is_digit(p[digits])) {
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(p[digits] - '0');
        ++digits;
    }
    p += digits;
    constexpr std::uint64_t LIMIT = std::uint64_t{1} << 31;
    const bool long_number = digits == 10 && is_digit(*p);
    if (long_number) {
        // A longer number (leading zeros, or out of range): read on, across refills if need be,
        // capping the value just past 2^31 so no digit count can overflow.
        note_found(r, start);
        for (;;) {
            while (is_digit(*p)) {
                magnitude = magnitude * 10 + static_cast<std::uint64_t>(*p - '0');
                if (magnitude > LIMIT) magnitude = LIMIT + 1;
                ++p;
            }
            r.pos = static_cast<std::size_t>(p - r.buffer);
            if (r.pos < r.end || !refill(r)) break;
            p = r.buffer + r.pos;
        }
        if (r.error_number != 0) return ReadResult::read_error;
    }
    r.pos = static_cast<std::size_t>(p - r.buffer);
    if (magnitude > (negative ? LIMIT : LIMIT - 1)) {
        if (!long_number) note_found(r, start);
        return ReadResult::out_of_range;
    }
    value = negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
                     : static_cast<std::int32_t>(magnitude);
    return ReadResult::number;
}
