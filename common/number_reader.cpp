#include "number_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

using number_chunks::digits_value;
using number_chunks::is_space;
using number_chunks::leading_digits;
using number_chunks::leading_spaces;

bool is_digit(char c) {
    return static_cast<unsigned char>(c - '0') < 10;
}

// Chosen once: every reader takes the same path.
ReadAhead* const READ_AHEAD = first_runnable(READ_AHEAD_PATHS).read_ahead;

long read_descriptor(void* context, char* to, std::size_t max) {
    const int descriptor = static_cast<const NumberReader*>(context)->descriptor;
    for (;;) {
        const ssize_t got = read(descriptor, to, max);
        if (got >= 0 || errno != EINTR) return got;
    }
}

long read_descriptor_again(void* context, char* to, std::size_t max, std::uint64_t offset) {
    const NumberReader& r = *static_cast<const NumberReader*>(context);
    for (;;) {
        const ssize_t got =
            pread(r.again_descriptor, to, max, static_cast<off_t>(r.descriptor_start + offset));
        if (got >= 0 || errno != EINTR) return got;
    }
}

// The line feeds among the size bytes at p, 16 at a time where it can.
std::uint64_t count_line_feeds(const char* p, std::size_t size) {
    using number_chunks::Bytes16;
    std::uint64_t lines = 0;
    std::size_t i = 0;
    while (size - i >= 16) {
        // Byte sums of up to 255 compares (each -1 for a feed) cannot wrap.
        Bytes16 sums = {};
        const std::size_t stop = i + 16 * std::min<std::size_t>((size - i) / 16, 255);
        for (; i < stop; i += 16) {
            Bytes16 bytes;
            std::memcpy(&bytes, p + i, sizeof bytes);
            sums -= (Bytes16)(bytes == '\n');
        }
        for (int b = 0; b < 16; ++b) lines += sums[b];
    }
    for (; i < size; ++i) lines += p[i] == '\n';
    return lines;
}

// Adds the line feeds of the size bytes at from, which start at offset in the input, to lines,
// and sets line_start to the offset of the byte after the last of them, if there is one.
void count_lines_of(const char* from, std::size_t size, std::uint64_t offset, std::uint64_t& lines,
                    std::uint64_t& line_start) {
    lines += count_line_feeds(from, size);
    const void* last = memrchr(from, '\n', size);
    if (last != nullptr) {
        line_start = offset + static_cast<std::size_t>(static_cast<const char*>(last) - from) + 1;
    }
}

// The same for the buffered bytes before end.
void count_lines(const NumberReader& r, std::size_t end, std::uint64_t& lines,
                 std::uint64_t& line_start) {
    count_lines_of(r.buffer + READ_BUFFER_FRONT, end - READ_BUFFER_FRONT, r.passed_bytes, lines,
                   line_start);
}

// Lets go of the bytes before keep at a refill, counting their lines unless the source can hand
// them out again.
void pass(NumberReader& r, std::size_t keep) {
    if (r.again.read_again == nullptr) count_lines(r, keep, r.passed_lines, r.passed_line_start);
    r.passed_bytes += keep - READ_BUFFER_FRONT;
    r.token -= static_cast<std::int64_t>(keep - READ_BUFFER_FRONT);
}

// Reads what has arrived of the input into the buffer, behind the bytes from keep on, which move
// to its front (pos and token with them). Returns false, reading nothing, when the input has ended
// or failed before, or when it ends or fails now (at_end or error_number then says which), or when
// the bytes from keep on fill the buffer.
bool refill(NumberReader& r, std::size_t keep) {
    if (r.at_end || r.error_number != 0) return false;
    if (r.buffered_only) {
        r.ran_short = true;
        return false;
    }
    const std::size_t kept = r.end - keep;
    if (kept == READ_BUFFER_SIZE) return false;
    pass(r, keep);
    r.ahead_count = 0;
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

// Quotes the token at from (up to white space) in found, as FOUND_TEXT_SIZE says, reading more
// of the input first if the token may go on past the buffered bytes, so that the quote does not
// depend on how the input arrived. Keeps the token's first byte at the same place relative to pos.
void note_found(NumberReader& r, std::size_t from) {
    const std::size_t offset = r.pos - from;
    // One byte past the quoted ones tells whether the token goes on.
    const auto length = [&r](std::size_t at) {
        std::size_t n = 0;
        while (at + n < r.end && n <= FOUND_TOKEN_BYTES && !is_space(r.buffer[at + n])) ++n;
        return n;
    };
    std::size_t n = length(from);
    while (from + n == r.end && n <= FOUND_TOKEN_BYTES) {
        const bool got = refill(r, from);
        from = r.pos - offset;
        n = length(from);
        if (!got) break;
    }
    quote_token(r.buffer + from, n, r.found);
}

}  // namespace

void quote_token(const char* token, std::size_t length, char* out) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < length && i < FOUND_TOKEN_BYTES; ++i) {
        const unsigned char c = static_cast<unsigned char>(token[i]);
        if (c == '\\' || c == '"') {
            *out++ = '\\';
            *out++ = static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7f) {
            *out++ = static_cast<char>(c);
        } else {
            *out++ = '\\';
            *out++ = 'x';
            *out++ = HEX[c >> 4];
            *out++ = HEX[c & 15];
        }
    }
    if (length > FOUND_TOKEN_BYTES) out = std::copy_n("...", 3, out);
    *out = '\0';
}

const char* found_note(const NumberReader& reader) {
    // The mark's three bytes as quote_token writes them.
    static constexpr char MARK[] = "\\xEF\\xBB\\xBF";
    return std::strncmp(reader.found, MARK, sizeof MARK - 1) == 0 ? " (a UTF-8 byte order mark)"
                                                                  : "";
}

void reader_attach(NumberReader& r, ByteSource source) {
    r.source = source;
    r.again = source;
    r.pos = READ_BUFFER_FRONT;
    r.end = READ_BUFFER_FRONT;
    r.at_end = false;
    r.error_number = 0;
    r.found[0] = '\0';
    r.token = READ_BUFFER_FRONT;
    r.passed_bytes = 0;
    r.passed_lines = 0;
    r.passed_line_start = 0;
    r.buffered_only = false;
    r.ran_short = false;
    r.read_ahead = READ_AHEAD;
    r.ahead_next = 0;
    r.ahead_count = 0;
    r.buffer[READ_BUFFER_FRONT] = '\0';
}

ByteSource reader_wrap_source(NumberReader& r, ByteSource wrapper) {
    const ByteSource wrapped = r.source;
    r.source = wrapper;
    return wrapped;
}

bool read_ahead_more(NumberReader& r) {
    r.ahead_next = 0;
    r.ahead_count =
        r.read_ahead(r.buffer, r.pos, r.end, r.ahead_values, r.ahead_starts, READ_AHEAD_NUMBERS);
    return r.ahead_count > 0;
}

TextPosition reader_position(const NumberReader& r) {
    LineCursor start;
    return reader_position_from(r, start);
}

TextPosition reader_position_from(const NumberReader& r, LineCursor& c) {
    const std::uint64_t passed = r.passed_bytes;
    const std::uint64_t token = reader_token_offset(r);
    if (c.offset < passed) {
        // The bytes let go of since the cursor stood there: read again a piece at a time (if the
        // source now has fewer, the lines of those it has), or as they were counted when let go.
        if (r.again.read_again != nullptr) {
            char piece[1 << 16];
            while (c.offset < passed) {
                const std::size_t want = static_cast<std::size_t>(
                    std::min<std::uint64_t>(sizeof piece, passed - c.offset));
                const long got = r.again.read_again(r.again.context, piece, want, c.offset);
                if (got <= 0) break;
                count_lines_of(piece, static_cast<std::size_t>(got), c.offset, c.lines,
                               c.line_start);
                c.offset += static_cast<std::uint64_t>(got);
            }
        } else {
            c.lines = r.passed_lines;
            c.line_start = r.passed_line_start;
        }
        c.offset = passed;
    }
    // The token's bytes hold no line feed, so when its start has gone, so have all before it.
    if (token > c.offset) {
        const std::size_t from = static_cast<std::size_t>(c.offset - passed) + READ_BUFFER_FRONT;
        count_lines_of(r.buffer + from, static_cast<std::size_t>(token - c.offset), c.offset,
                       c.lines, c.line_start);
        c.offset = token;
    }
    return {c.lines + 1, token >= c.line_start ? token - c.line_start + 1 : 1};
}

std::uint64_t reader_token_offset(const NumberReader& r) {
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(r.passed_bytes) + r.token -
                                      std::int64_t{READ_BUFFER_FRONT});
}

void reader_name_token(NumberReader& r, std::uint64_t offset) {
    r.token = static_cast<std::int64_t>(offset - r.passed_bytes) + std::int64_t{READ_BUFFER_FRONT};
}

void reader_attach(NumberReader& r, int descriptor) {
    r.descriptor = descriptor;
    if (r.again_descriptor >= 0) close(r.again_descriptor);
    r.again_descriptor = -1;
    // A regular file hands out what it has handed out again, from where it stood.
    struct stat status;
    const off_t start = lseek(descriptor, 0, SEEK_CUR);
    if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && start >= 0) {
        r.again_descriptor = fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    }
    r.descriptor_start = start;
    reader_attach(r, ByteSource{read_descriptor, &r,
                                r.again_descriptor >= 0 ? read_descriptor_again : nullptr});
}

ReadResult read_number_in_full(NumberReader& r, std::int32_t& value) {
    // White space; the '\0' after the buffered bytes stops the scan.
    for (;;) {
        // Eight bytes at a time: the slack after the '\0' keeps the last look inside the buffer.
        std::size_t at = r.pos;
        int spaces = 0;
        do {
            spaces = leading_spaces(r.buffer + at);
            at += static_cast<std::size_t>(spaces);
        } while (spaces == 8);
        r.pos = at;
        r.token = static_cast<std::int64_t>(r.pos);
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
