#include "number_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

using number_chunks::digits_value;
using number_chunks::is_space;
using number_chunks::leading_digits;

bool is_digit(char c) {
    return static_cast<unsigned char>(c - '0') < 10;
}

long read_descriptor(void* context, char* to, std::size_t max) {
    const int descriptor = *static_cast<const int*>(context);
    for (;;) {
        const ssize_t got = read(descriptor, to, max);
        if (got >= 0 || errno != EINTR) return got;
    }
}

// Reads what has arrived of the input into the buffer, behind the bytes from keep on, which move
// to its front (pos with them). Returns false, reading nothing, when the input has ended or failed
// before, or when it ends or fails now (at_end or error_number then says which), or when the bytes
// from keep on fill the buffer.
bool refill(NumberReader& r, std::size_t keep) {
    if (r.at_end || r.error_number != 0) return false;
    const std::size_t kept = r.end - keep;
    if (kept == READ_BUFFER_SIZE) return false;
    std::memmove(r.buffer + READ_BUFFER_FRONT, r.buffer + keep, kept);
    r.pos = r.pos - keep + READ_BUFFER_FRONT;
    r.end = READ_BUFFER_FRONT + kept;
    errno = 0;
    const long got =
        r.source.read_some(r.source.context, r.buffer + r.end, READ_BUFFER_SIZE - kept);
    if (got > 0) r.end += static_cast<std::size_t>(got);
    r.buffer[r.end] = '\0';
    if (got == 0) r.at_end = true;
    if (got < 0) r.error_number = errno != 0 ? errno : EIO;
    return got > 0;
}

// Copies the token at from (up to white space, at most FOUND_TEXT_SIZE - 1 bytes) into found,
// with unprintable bytes as '?', reading more of the input first if the token may go on past the
// buffered bytes, so that the quote does not depend on how the input arrived. Keeps the token's
// first byte at the same place relative to pos.
void note_found(NumberReader& r, std::size_t from) {
    const std::size_t offset = r.pos - from;
    const auto length = [&r](std::size_t at) {
        std::size_t n = 0;
        while (at + n < r.end && n + 1 < FOUND_TEXT_SIZE && !is_space(r.buffer[at + n])) ++n;
        return n;
    };
    std::size_t n = length(from);
    while (from + n == r.end && n + 1 < FOUND_TEXT_SIZE) {
        const bool got = refill(r, from);
        from = r.pos - offset;
        n = length(from);
        if (!got) break;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(r.buffer[from + i]);
        r.found[i] = (c >= 0x20 && c < 0x7f) ? static_cast<char>(c) : '?';
    }
    r.found[n] = '\0';
}

}  // namespace

void reader_attach(NumberReader& r, ByteSource source) {
    r.source = source;
    r.pos = READ_BUFFER_FRONT;
    r.end = READ_BUFFER_FRONT;
    r.at_end = false;
    r.error_number = 0;
    r.found[0] = '\0';
    r.buffer[READ_BUFFER_FRONT] = '\0';
}

void reader_attach(NumberReader& r, int descriptor) {
    r.descriptor = descriptor;
    reader_attach(r, ByteSource{read_descriptor, &r.descriptor});
}

ReadResult read_number_in_full(NumberReader& r, std::int32_t& value) {
    // White space; the '\0' after the buffered bytes stops the scan.
    for (;;) {
        while (is_space(r.buffer[r.pos])) ++r.pos;
        if (r.pos < r.end) break;
        if (!refill(r, r.pos)) {
            return r.error_number != 0 ? ReadResult::read_error : ReadResult::end_of_input;
        }
    }
    // The token from start on. Each time its bytes run out, more are read in behind them; a token
    // as long as the buffer has its quote taken and only its value kept.
    std::size_t start = r.pos;
    bool quoted = false;
    const auto more = [&r, &start, &quoted](std::size_t at) {
        r.pos = at;
        if (r.end - start == READ_BUFFER_SIZE && !quoted) {
            note_found(r, start);
            quoted = true;
        }
        const std::size_t keep = quoted ? r.pos : start;
        const std::size_t offset = r.pos - start;
        const bool got = refill(r, keep);
        start = quoted ? READ_BUFFER_FRONT : r.pos - offset;
        return got;
    };
    std::size_t at = r.pos;
    const bool negative = r.buffer[at] == '-';
    if (r.buffer[at] == '-' || r.buffer[at] == '+') {
        ++at;
        if (at == r.end) {
            const bool got = more(at);
            at = r.pos;
            if (!got && r.error_number != 0) return ReadResult::read_error;
        }
    }
    if (at == r.end || !is_digit(r.buffer[at])) {
        r.pos = start;
        note_found(r, start);
        return ReadResult::not_a_number;
    }
    // The digits, 8 at a time while they are all in view; the value is capped just past 2^31 so
    // that no number of digits can overflow it.
    constexpr std::uint64_t LIMIT = std::uint64_t{1} << 31;
    std::uint64_t magnitude = 0;
    for (;;) {
        while (r.end - at >= 8) {
            const int digits = leading_digits(r.buffer + at);
            if (digits == 0) break;
            std::uint64_t scale = 1;
            for (int d = 0; d < digits; ++d) scale *= 10;
            magnitude = magnitude * scale + digits_value(r.buffer + at, digits);
            if (magnitude > LIMIT) magnitude = LIMIT + 1;
            at += static_cast<std::size_t>(digits);
            if (digits < 8) break;
        }
        while (is_digit(r.buffer[at])) {
            magnitude = magnitude * 10 + static_cast<std::uint64_t>(r.buffer[at] - '0');
            if (magnitude > LIMIT) magnitude = LIMIT + 1;
            ++at;
        }
        if (at < r.end) break;
        // The digits reach the end of the buffered bytes: only the next byte, or the end of the
        // input, says whether the number goes on. A failed read cuts it: that is no number.
        const bool got = more(at);
        at = r.pos;
        if (got) continue;
        if (r.error_number != 0) return ReadResult::read_error;
        break;
    }
    r.pos = at;
    if (magnitude > (negative ? LIMIT : LIMIT - 1)) {
        if (!quoted) note_found(r, start);
        return ReadResult::out_of_range;
    }
    value = negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
                     : static_cast<std::int32_t>(magnitude);
    return ReadResult::number;
}
