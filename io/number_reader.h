// Reading signed 32-bit decimal numbers from a stream, the way "%d" reads them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// What one call of read_number found.
enum class ReadResult {
    number,        // a number in the signed 32-bit range
    end_of_input,  // only white space was left
    not_a_number,  // text that does not start with digits (after an optional sign)
    out_of_range,  // digits whose value does not fit in 32 bits
    read_error,    // the stream failed; error_number says why
};

constexpr std::size_t READ_BUFFER_SIZE = 1 << 18;
constexpr std::size_t FOUND_TEXT_SIZE = 24;

// A buffered reader over one stream. Large: give it static storage.
struct NumberReader {
    std::FILE* stream = nullptr;
    std::size_t pos = 0;  // next unread byte in buffer
    std::size_t end = 0;  // bytes in buffer; buffer[end] is always '\0'
    bool stream_done = false;
    int error_number = 0;              // errno of a failed read, 0 if none
    char found[FOUND_TEXT_SIZE] = {};  // the offending text of the last failure, printable
    // Bytes past the '\0' are slack, so that 8 bytes can always be looked at together.
    char buffer[READ_BUFFER_SIZE + 16] = {};
};

// Attaches the reader to an open stream and forgets anything buffered before.
void reader_attach(NumberReader& reader, std::FILE* stream);

// Skips white space (blank, tab, line break, carriage return, vertical tab, form feed), then reads
// an optional '+' or '-' and decimal digits; the number ends at the first non-digit, which stays
// unread. On not_a_number and out_of_range, reader.found holds the start of the offending text.
// Never reads past the end of the number it returns.
inline ReadResult read_number(NumberReader& reader, std::int32_t& value);

// Reads up to count numbers into values, as count calls of read_number would, keeping the
// position in a register between them. Returns how many it read; result tells what ended the
// last read (ReadResult::number when all count were read).
inline std::int32_t read_numbers(NumberReader& reader, std::int32_t* values, std::int32_t count,
                                 ReadResult& result);

// read_number for every case; read_number itself takes the common ones inline.
ReadResult read_number_in_full(NumberReader& reader, std::int32_t& value);

namespace number_chunks {

inline bool is_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The number of digits (at most 8) that start the 8 bytes at p.
inline int leading_digits(const char* p) {
    std::uint64_t chunk;
    std::memcpy(&chunk, p, sizeof chunk);
    // Each byte becomes its digit value if it is a digit. A byte that is not a digit gets its top
    // bit set here; a carry can spoil only the bytes after it, which do not count.
    const std::uint64_t x = chunk ^ 0x3030303030303030u;
    const std::uint64_t not_digit = (x | (x + 0x7676767676767676u)) & 0x8080808080808080u;
    return not_digit == 0 ? 8 : std::countr_zero(not_digit) / 8;
}

// The value of the count (1 to 8) digits at p, all at once.
inline std::uint64_t digits_value(const char* p, int count) {
    std::uint64_t chunk;
    std::memcpy(&chunk, p, sizeof chunk);
    // The digits move to the top bytes; the zero bytes below them act as leading zeros.
    std::uint64_t v = (chunk ^ 0x3030303030303030u) << (64 - 8 * count);
    v = (v * 10 + (v >> 8)) & 0x00ff00ff00ff00ffu;
    v = (v * 100 + (v >> 16)) & 0x0000ffff0000ffffu;
    return (v * 10000 + (v >> 32)) & 0xffffffffu;
}

// Bytes that must be buffered for the inline path.
constexpr std::size_t INLINE_WINDOW = 32;

// Which of 16 bytes are digits and which are white space: bit i stands for byte i.
struct ByteClasses {
    unsigned digits;
    unsigned spaces;
};

inline ByteClasses classify_16(const char* p) {
#if defined(__SSE2__)
    // One load and a few vector compares classify all 16 bytes at once.
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i from_zero = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
    const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(from_zero, _mm_set1_epi8(9)), from_zero);
    const __m128i from_tab = _mm_sub_epi8(bytes, _mm_set1_epi8('\t'));
    const __m128i space =
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')),
                     _mm_cmpeq_epi8(_mm_min_epu8(from_tab, _mm_set1_epi8(4)), from_tab));
    return {static_cast<unsigned>(_mm_movemask_epi8(digit)),
            static_cast<unsigned>(_mm_movemask_epi8(space))};
#else
    ByteClasses classes = {0, 0};
    for (int i = 0; i < 16; ++i) {
        classes.digits |= unsigned{static_cast<unsigned char>(p[i] - '0') < 10} << i;
        classes.spaces |= unsigned{is_space(p[i])} << i;
    }
    return classes;
#endif
}

// Finds, from byte at on, a run of 1 to 8 digits that only white space precedes and that ends
// before the 16th byte: sets skip to the white space before it and digits to its length, or
// returns false. Only bit operations, so the numbers of one window follow each other quickly.
// REQUIRES: 0 <= at < 16.
inline bool next_short_number(const ByteClasses& classes, int at, int& skip, int& digits) {
    const unsigned rest = classes.digits >> at;
    skip = std::countr_zero(rest | (1u << (16 - at)));
    digits = std::countr_zero(~(rest >> skip));
    const unsigned before = ((1u << skip) - 1) << at;
    return (classes.spaces & before) == before && digits != 0 && digits <= 8 &&
           at + skip + digits < 16;
}

}  // namespace number_chunks

inline ReadResult read_number(NumberReader& reader, std::int32_t& value) {
    using namespace number_chunks;
    // Inline: a short unsigned number after a little white space, well inside the buffered
    // bytes. Anything else goes the full way, from the same position.
    int skip = 0;
    int digits = 0;
    if (reader.end - reader.pos >= INLINE_WINDOW) {
        const char* p = reader.buffer + reader.pos;
        if (next_short_number(classify_16(p), 0, skip, digits)) {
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
        // All the short numbers of one classified window, then the next window.
        if (reader.end - pos >= INLINE_WINDOW) {
            const char* p = reader.buffer + pos;
            const ByteClasses classes = classify_16(p);
            int at = 0;
            int skip = 0;
            int digits = 0;
            while (i < count && next_short_number(classes, at, skip, digits)) {
                values[i++] = static_cast<std::int32_t>(digits_value(p + at + skip, digits));
                at += skip + digits;
            }
            pos += static_cast<std::size_t>(at);
            if (at != 0) continue;
        }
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
