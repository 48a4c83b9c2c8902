#include "number_reader.h"

#include <cerrno>
#include <cstring>

namespace {

using number_chunks::digits_value;
using number_chunks::is_space;
using number_chunks::leading_digits;

bool is_digit(char c) {
    return static_cast<unsigned char>(c - '0') < 10;
}

// Bytes kept in view at the start of a number, so that a sign and its first digit, and the text
// quoted in a message, never straddle a refill.
constexpr std::size_t LOOKAHEAD = 64;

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

ReadResult read_number_in_full(NumberReader& r, std::int32_t& value) {
    // White space; the '\0' after the buffered bytes stops the scan.
    const char* p = r.buffer + r.pos;
    for (;;) {
        while (is_space(*p)) ++p;
        r.pos = static_cast<std::size_t>(p - r.buffer);
        if (r.pos < r.end) break;
        if (!refill(r))
            return r.error_number != 0 ? ReadResult::read_error : ReadResult::end_of_input;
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
