// Reading signed 32-bit decimal numbers from a stream, the way "%d" reads them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "number_chunks.h"
#include "read_ahead.h"

// Where a reader's bytes come from. read_some puts up to max bytes at to and returns how many it
// put there: at least 1 (waiting until a byte arrives if none has), 0 at the end of the input, or
// -1 with errno set when the input fails. It may return fewer than max bytes at any time. A source
// that can hand out bytes it has handed out before (a regular file, text in memory) has
// read_again: like read_some, but the bytes from offset on, counted from the first that
// read_some handed out, and 0 past those it has.
struct ByteSource {
    long (*read_some)(void* context, char* to, std::size_t max);
    void* context;
    long (*read_again)(void* context, char* to, std::size_t max, std::uint64_t offset) = nullptr;
};

// What one call of read_number found.
enum class ReadResult {
    number,        // a number in the signed 32-bit range
    end_of_input,  // only white space was left
    not_a_number,  // text that does not start with digits (after an optional sign)
    out_of_range,  // digits whose value does not fit in 32 bits
    read_error,    // the input failed before the number was whole; error_number says why
};

constexpr std::size_t READ_BUFFER_SIZE = 1 << 18;
// The buffered bytes start this far into the buffer, so that the 8 bytes that end at any digit
// can be looked at together.
constexpr std::size_t READ_BUFFER_FRONT = 8;
// The offending text of a failure is quoted up to this many bytes, each byte that is not
// printable ASCII as a \xHH escape, a backslash or a quote behind a backslash, and "..." after
// a token that goes on.
constexpr std::size_t FOUND_TOKEN_BYTES = 23;
constexpr std::size_t FOUND_TEXT_SIZE = 4 * FOUND_TOKEN_BYTES + sizeof "...";
// The most numbers read ahead at once, where the processor has a bulk path (read_ahead.h): a few
// kilobytes of text, whose numbers stay in the nearest cache until they are taken.
constexpr std::int32_t READ_AHEAD_NUMBERS = 1024;

// A buffered reader over one source. It asks the source for more only when the bytes it holds do
// not settle what it has to return, and then takes whatever has arrived: a number is returned as
// soon as the byte after it is in, so a writer that keeps its end open after the last number never
// makes it wait. A failed read is reported only once every byte that arrived before it has been
// read. Large: give it static storage.
struct NumberReader {
    ByteSource source = {};
    int descriptor = -1;  // the file descriptor of the source made by reader_attach, if any
    // For a regular file, a descriptor of the reader's own, to read it again once the caller
    // has closed it, and where the file stood when attached; else -1.
    int again_descriptor = -1;
    std::int64_t descriptor_start = 0;
    std::size_t pos = READ_BUFFER_FRONT;  // next unread byte in buffer
    std::size_t end = READ_BUFFER_FRONT;  // end of the buffered bytes; buffer[end] is always '\0'
    bool at_end = false;                  // the source has reported the end of the input
    int error_number = 0;                 // errno of a failed read, 0 if none
    char found[FOUND_TEXT_SIZE] = {};     // the offending text of the last failure, printable
    // Where the last token looked at starts (for reader_position), as an index into buffer: a
    // refill moves it with the bytes, below READ_BUFFER_FRONT once the token's start has gone.
    std::int64_t token = READ_BUFFER_FRONT;
    // The bytes that refills have let go of, before buffer[READ_BUFFER_FRONT]: how many, and,
    // unless the source can hand them out again (again), how many line feeds they held and where
    // the byte after the last of those is.
    std::uint64_t passed_bytes = 0;
    std::uint64_t passed_lines = 0;
    std::uint64_t passed_line_start = 0;  // the offset in the input of the byte after that feed
    ByteSource again = {};                // the source as attached, for its read_again
    // A try (reader_try_buffered) is under way: the reader never asks its source for more; and
    // a read in it has needed more bytes than are buffered, which reader_end_try answers.
    bool buffered_only = false;
    bool ran_short = false;
    // The bulk path that read_counted reads numbers ahead with, many at a time, or null; the one
    // this processor runs best after reader_attach (a test may choose another).
    ReadAhead* read_ahead = nullptr;
    // The numbers read ahead and not yet taken, ahead_values[ahead_next..ahead_count-1], and
    // where each starts in buffer, ahead_starts[ahead_count] where the reading ahead stopped.
    // They are the next numbers while pos is ahead_starts[ahead_next]; a refill lets them go.
    std::int32_t ahead_next = 0;
    std::int32_t ahead_count = 0;
    std::int32_t ahead_values[READ_AHEAD_NUMBERS];
    std::uint32_t ahead_starts[READ_AHEAD_NUMBERS + 1];
    // The buffered bytes lie in [pos, end), after READ_BUFFER_FRONT bytes of slack; the bytes
    // past the '\0' are slack too, so that 8 bytes can always be looked at together.
    char buffer[READ_BUFFER_FRONT + READ_BUFFER_SIZE + 16] = {};
};

// Attaches the reader to an open file descriptor, read with read(2), and forgets anything
// buffered before. A regular file is read again, for reader_position, with pread(2) through a
// duplicate of the descriptor, which the reader keeps until it is attached to another.
void reader_attach(NumberReader& reader, int descriptor);

// Attaches the reader to source and forgets anything buffered before.
void reader_attach(NumberReader& reader, ByteSource source);

// From now on reads through wrapper in place of the source attached, which it returns for the
// wrapper to read from: wrapper's read_some hands out what that source's does, doing something
// of its own around it (handing answers over before a read that may wait, say). The bytes let go
// of are still read again, for reader_position, from the source attached.
ByteSource reader_wrap_source(NumberReader& reader, ByteSource wrapper);

// Where a try began, to go back to (reader_end_try).
struct ReaderMark {
    std::size_t pos;
    std::int64_t token;
};

// Begins a try: until reader_end_try, reads take only the bytes already buffered and never ask
// the source for more, so they never wait; a read that needs more ends as if the input ended
// there, and the try has run short. For a caller holding work that must be done before the
// reader may wait for input (answers not yet written). Returns where the try begins.
// REQUIRES: no try under way.
inline ReaderMark reader_try_buffered(NumberReader& reader);

// Ends the try that began at mark. Returns false when no read in it ran short: what they returned
// stands, and the reader is past them. Returns true when one did: the reader is back at mark, as
// before the try, and what the reads in it returned is void (found is emptied); the caller does
// what must come before a wait and reads the same again. REQUIRES: mark is what
// reader_try_buffered returned for it.
inline bool reader_end_try(NumberReader& reader, ReaderMark mark);

// Skips white space (blank, tab, line break, carriage return, vertical tab, form feed), then reads
// an optional '+' or '-' and decimal digits; the number ends at the first non-digit, which stays
// unread, or at the end of the input. On not_a_number and out_of_range, reader.found holds the
// start of the offending text (up to FOUND_TEXT_SIZE - 1 bytes, as far as it goes before white
// space), the same however the input arrives. Never reads past the end of the number it returns
// but to see the byte after it.
inline ReadResult read_number(NumberReader& reader, std::int32_t& value);

// Reads up to count numbers into values, as count calls of read_number would, keeping the
// position in a register between them. Returns how many it read; result tells what ended the
// last read (ReadResult::number when all count were read).
inline std::int32_t read_numbers(NumberReader& reader, std::int32_t* values, std::int32_t count,
                                 ReadResult& result);

// What read_counted read: a count, and the numbers after it.
struct CountedValues {
    ReadResult count_result;   // what reading the count gave
    std::int32_t count;        // the count, when count_result is ReadResult::number
    std::int32_t read;         // how many numbers after the count were read
    ReadResult values_result;  // what ended the last of them (ReadResult::number: all were read)
    // Where they are: the values handed to read_counted, or the reader's numbers read ahead,
    // which stay there until the next read.
    const std::int32_t* values;
};

// Reads a count and then, when 1 <= count <= max_count, per_count * count numbers after it, as
// read_number and then read_numbers would: from the numbers read ahead where the reader has a
// bulk path and the whole case lies in the buffered bytes, else into values, from one classified
// block where it can. Outside that range no number after the count is read (read is 0). Never
// asks the source for more on a bulk path. REQUIRES: max_count * per_count fits in 32 bits.
inline CountedValues read_counted(NumberReader& reader, std::int32_t max_count,
                                  std::int32_t per_count, std::int32_t* values);

// read_number for every case; read_number itself takes the common ones inline.
ReadResult read_number_in_full(NumberReader& reader, std::int32_t& value);

// Writes the length bytes at token into out as the offending text of a failure is quoted (see
// FOUND_TEXT_SIZE): up to FOUND_TOKEN_BYTES of them, escaped, and "..." when there are more.
// REQUIRES: out has room for FOUND_TEXT_SIZE bytes.
void quote_token(const char* token, std::size_t length, char* out);

// Reads ahead with reader.read_ahead from pos over the buffered bytes, and returns whether it read
// a number. REQUIRES: reader.read_ahead is not null.
bool read_ahead_more(NumberReader& reader);

// What a message adds after its quote of reader.found: " (a UTF-8 byte order mark)" when the
// offending text begins with one, as a file saved by some editors does, else "".
const char* found_note(const NumberReader& reader);

// A place in the input: line and column from 1, the column in bytes.
struct TextPosition {
    std::uint64_t line;
    std::uint64_t column;
};

// Where the token starts that the last read of a number looked at: the number read, the offending
// text, or for end_of_input the end of the input. For a count that read_counted refused, the
// count. The lines are counted only now: in the buffered bytes, and in those the reader let go of
// by reading them again from the source, or, for a source that cannot hand them out again, as they
// were counted buffer by buffer when they were let go. For a file, provided it has not changed.
TextPosition reader_position(const NumberReader& reader);

// How far the lines of an input have been counted, for reader_position_from.
struct LineCursor {
    std::uint64_t offset = 0;      // the lines before this offset of the input are counted
    std::uint64_t lines = 0;       // the line feeds before it
    std::uint64_t line_start = 0;  // the offset of the byte after the last of them
};

// reader_position, counted on from cursor, which then stands at the token: only the bytes
// between are counted, so that the places of many tokens, one after another, cost the input's
// length once. REQUIRES: cursor is fresh (the start of the input) or where a call for an earlier
// token of the same input left it.
TextPosition reader_position_from(const NumberReader& reader, LineCursor& cursor);

// Where in the input (bytes from the first the source handed out) the token starts that
// reader_position names now.
std::uint64_t reader_token_offset(const NumberReader& reader);

// Makes reader_position name the token at offset, which reader_token_offset gave after an
// earlier read: for a message about a number read before the last one. REQUIRES: no refill has
// let that token's first byte go since (as none can during a try).
void reader_name_token(NumberReader& reader, std::uint64_t offset);

// The inline paths of read_number, read_numbers and read_counted, built on the digit tricks of
// number_chunks.h, and the tries that the case loops make on every case: how the reads above are
// done, apart from their contract.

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
