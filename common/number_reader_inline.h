// The number reader's inline paths: read_number, read_numbers and read_counted, built on the
// digit tricks of number_chunks.h, and the tries that the case loops make on every case. Internal
// to the reader: number_reader.h includes it after its contract, which these keep; include
// number_reader.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "number_chunks.h"

namespace number_reader_paths {

// Bytes that must be buffered for the inline path: a window of 16 bytes classified at once, and
// the 8 bytes digits_value loads from the start of any number in it, which may begin at its last
// byte; 32 keeps every load inside the buffered bytes with room to spare.
constexpr std::size_t INLINE_WINDOW = 32;

}  // namespace number_reader_paths

inline ReadResult read_number(NumberReader& reader, std::int32_t& value) {
    using namespace number_chunks;
    using number_reader_paths::INLINE_WINDOW;
    // Inline: a short unsigned number after a little white space, well inside the buffered
    // bytes. Anything else goes the full way, from the same position.
    int skip = 0;
    int digits = 0;
    if (reader.end - reader.pos >= INLINE_WINDOW) {
        const char* p = reader.buffer + reader.pos;
        if (next_short_number(classify_16(p), 0, skip, digits)) {
            reader.token = static_cast<std::int64_t>(reader.pos) + skip;
            value = static_cast<std::int32_t>(digits_value(p + skip, digits));
            reader.pos += static_cast<std::size_t>(skip + digits);
            return ReadResult::number;
        }
    }
    return read_number_in_full(reader, value);
}

inline std::int32_t read_numbers(NumberReader& reader, std::int32_t* values, std::int32_t count,
                                 ReadResult& result) {
    using namespace number_chunks;
    std::size_t pos = reader.pos;
    std::int32_t i = 0;
    while (i < count) {
        // Every number of the block from pos on in turn (see BlockRuns); then the next block
        // from where the numbers stopped.
        if (reader.end - pos >= BLOCK_BYTES) {
            const char* p = reader.buffer + pos;
            BlockRuns runs = block_runs(p);
            std::size_t done = 0;  // bytes of the block read
            i += take_runs(p, runs, done, values + i, count - i);
            pos += done;
            if (done != 0) continue;
        }
        // What the block could not settle goes the full way.
        reader.pos = pos;
        result = read_number_in_full(reader, values[i]);
        if (result != ReadResult::number) return i;
        ++i;
        pos = reader.pos;
    }
    reader.pos = pos;
    result = ReadResult::number;
    return count;
}

namespace number_reader_paths {

// read_counted from the numbers read ahead, which it reads first when they are not the next ones:
// returns false, taking nothing, unless they hold the whole case.
inline bool take_read_ahead(NumberReader& r, std::int32_t max_count, std::int32_t per_count,
                            CountedValues& got) {
    std::int32_t next = r.ahead_next;
    if (next >= r.ahead_count || r.pos != r.ahead_starts[next]) {
        if (!read_ahead_more(r)) return false;
        next = 0;
    }
    const std::int32_t count = r.ahead_values[next];
    const std::int32_t wanted = count > 0 && count <= max_count ? per_count * count : 0;
    if (wanted >= r.ahead_count - next) {
        // The case goes on past the numbers read ahead: once more from its count, unless they
        // start there already.
        if (next == 0) return false;
        r.pos = r.ahead_starts[next];
        if (!read_ahead_more(r) || wanted >= r.ahead_count) return false;
        next = 0;
    }
    r.token = r.ahead_starts[next];
    got.count = count;
    got.read = wanted;
    got.values = r.ahead_values + next + 1;
    next += 1 + wanted;
    r.ahead_next = next;
    r.pos = r.ahead_starts[next];
    return true;
}

}  // namespace number_reader_paths

inline CountedValues read_counted(NumberReader& reader, std::int32_t max_count,
                                  std::int32_t per_count, std::int32_t* values) {
    using namespace number_chunks;
    using number_reader_paths::take_read_ahead;
    CountedValues got = {ReadResult::number, 0, 0, ReadResult::number, values};
    if (reader.read_ahead != nullptr && take_read_ahead(reader, max_count, per_count, got)) {
        return got;
    }
    // The count and the numbers after it from one classified block, as far as it goes.
    if (reader.end - reader.pos >= BLOCK_BYTES) {
        const char* p = reader.buffer + reader.pos;
        BlockRuns runs = block_runs(p);
        if (runs.starts != 0) {
            std::size_t done = 0;
            reader.token = static_cast<std::int64_t>(reader.pos + __builtin_ctzll(runs.starts));
            got.count = next_run_value(p, runs, done);
            if (got.count > 0 && got.count <= max_count) {
                const std::int32_t wanted = per_count * got.count;
                got.read = take_runs(p, runs, done, values, wanted);
                reader.pos += done;
                if (got.read < wanted) {
                    got.read += read_numbers(reader, values + got.read, wanted - got.read,
                                             got.values_result);
                }
            } else {
                reader.pos += done;
            }
            return got;
        }
    }
    got.count_result = read_number(reader, got.count);
    if (got.count_result == ReadResult::number && got.count > 0 && got.count <= max_count) {
        got.read = read_numbers(reader, values, per_count * got.count, got.values_result);
    }
    return got;
}

inline ReaderMark reader_try_buffered(NumberReader& reader) {
    // ran_short is false outside a try: only a read in one sets it, and reader_end_try clears it.
    reader.buffered_only = true;
    return {reader.pos, reader.token};
}

inline bool reader_end_try(NumberReader& reader, ReaderMark mark) {
    reader.buffered_only = false;
    if (!reader.ran_short) return false;
    // No refill ran during the try, so the buffered bytes have not moved since mark.
    reader.ran_short = false;
    reader.pos = mark.pos;
    reader.token = mark.token;
    reader.found[0] = '\0';
    return true;
}
