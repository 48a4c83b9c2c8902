#include "ring_list.h"

#include <cstdint>

#include "decimal_text.h"
#include "ring_cases.h"

namespace {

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
    // The lines are counted once as the rings go by, however many the input holds
    // (reader_position counts from the start every time).
    LineCursor cursor;
    std::int32_t listed = 0;
    for (;;) {
        std::int32_t ring_size = 0;
        const ReadResult result = read_number(reader, ring_size);
        if (!is_ring_to_answer(result, ring_size) || listed == MAX_RING_CASES) {
            return end_rings(reader, failure, result, ring_size, listed);
        }
        write_ring_line(writer, ring_size, reader_position_from(reader, cursor));
        ++listed;
    }
}
