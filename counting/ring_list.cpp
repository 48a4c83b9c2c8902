#include "ring_list.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "decimal_text.h"
#include "ring_cases.h"

namespace {

// The line feeds among the input's bytes before counted_to, and where the last line starts: the
// place of each ring follows from them and the bytes between, counted once, however many rings the
// input holds (reader_position counts from the start every time).
struct LineCount {
    std::uint64_t counted_to = 0;  // an offset in the input
    std::uint64_t lines = 0;       // line feeds before counted_to
    std::uint64_t line_start = 0;  // the offset of the byte after the last of them
};

// The offset in the input just past the buffered bytes.
std::uint64_t buffered_end_offset(const NumberReader& reader) {
    return reader.passed_bytes + (reader.end - READ_BUFFER_FRONT);
}

// Counts the line feeds of the buffered bytes from count.counted_to up to offset to (nothing when
// to is not past it). REQUIRES: the bytes from count.counted_to to to are buffered.
void count_lines_to(const NumberReader& reader, LineCount& count, std::uint64_t to) {
    if (to <= count.counted_to) return;
    const char* from = reader.buffer + READ_BUFFER_FRONT + (count.counted_to - reader.passed_bytes);
    const auto size = static_cast<std::size_t>(to - count.counted_to);
    count.lines += static_cast<std::uint64_t>(std::count(from, from + size, '\n'));
    const void* last = memrchr(from, '\n', size);
    if (last != nullptr) {
        count.line_start = count.counted_to +
                           static_cast<std::uint64_t>(static_cast<const char*>(last) - from) + 1;
    }
    count.counted_to = to;
}

// Writes "<ring size> <line>:<column>\n".
void write_ring_line(ReportWriter& writer, std::int32_t ring_size, const TextPosition& where) {
    char* out = writer_line_room(writer, LINE_ROOM);
    out = put_int(out, ring_size);
    *out++ = ' ';
    out = put_int64(out, static_cast<std::int64_t>(where.line));
    *out++ = ':';
    out = put_int64(out, static_cast<std::int64_t>(where.column));
    *out++ = '\n';
    writer_line_done(writer, out);
}

}  // namespace

bool run_ring_list_cases(NumberReader& reader, ReportWriter& writer, BatchFailure& failure,
                         const void* /*context*/) {
    LineCount count;
    std::int32_t listed = 0;
    for (;;) {
        // First from the buffered bytes alone: when the number goes on past them, they are counted
        // before the refill that lets some of them go, and the number is read again.
        std::int32_t ring_size = 0;
        const ReaderMark mark = reader_try_buffered(reader);
        ReadResult result = read_number(reader, ring_size);
        if (reader_end_try(reader, mark)) {
            count_lines_to(reader, count, buffered_end_offset(reader));
            result = read_number(reader, ring_size);
        }
        if (!is_ring_to_answer(result, ring_size) || listed == MAX_RING_CASES) {
            return end_rings(reader, failure, result, ring_size, listed);
        }
        const std::uint64_t at = reader_token_offset(reader);
        TextPosition where{};
        if (count.counted_to < reader.passed_bytes) {
            // More than one refill in one read (white space longer than the buffer) let bytes go
            // uncounted: the reader counts them this once.
            where = reader_position(reader);
            count = {at, where.line - 1, at - (where.column - 1)};
        } else {
            // Bytes counted past the number's start are its own digits, which hold no line feed.
            count_lines_to(reader, count, at);
            where = {count.lines + 1, at - count.line_start + 1};
        }
        write_ring_line(writer, ring_size, where);
        ++listed;
    }
}
