// The digit tricks under the number reader's inline paths and its bulk path: bytes classified 16
// or 64 at a time into bit masks of digits and white space, runs of digits found from the masks,
// and digits converted 8 and numbers 4 at a time. Pure functions of the bytes they are given, on a
// processor of either byte order; they know nothing of the reader.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace number_chunks {

// GCC notes (-Wpsabi) that on 32-bit x86 without SSE, passing and returning the 16-byte vectors
// below by value is done otherwise than with SSE. These are inline helpers, inlined where they
// are used, and no call of them crosses from code built one way to code built the other, so the
// note says nothing about this code.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

inline bool is_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The 8 bytes at p as one number whose lowest byte is p[0], on a processor of either byte order:
// the tricks below count bytes from the low end.
inline std::uint64_t load_little_endian(const char* p) {
    std::uint64_t chunk;
    std::memcpy(&chunk, p, sizeof chunk);
    if constexpr (std::endian::native == std::endian::big) chunk = __builtin_bswap64(chunk);
    return chunk;
}

// The number of digits (at most 8) that start the 8 bytes at p.
inline int leading_digits(const char* p) {
    // XOR with '0' (0x30) turns each digit into its value 0..9. Adding 0x76 = 0x80 - 10 then sets
    // the top bit of exactly the bytes whose value is 10 or more, and the OR catches those that had
    // it set already. A byte whose sum carries into the next one has its own top bit set, so a
    // carry can spoil only bytes after the first non-digit, which do not count.
    const std::uint64_t x = load_little_endian(p) ^ 0x3030303030303030u;
    const std::uint64_t not_digit = (x | (x + 0x7676767676767676u)) & 0x8080808080808080u;
    return not_digit == 0 ? 8 : std::countr_zero(not_digit) / 8;
}

// The number of white-space bytes (at most 8, as is_space takes them) that start the 8 bytes at p.
inline int leading_spaces(const char* p) {
    // Per byte, on its low 7 bits t (so that no sum below carries into the next byte): adding
    // 0x77 = 0x80 - 9 sets the top bit when t >= 9, adding 0x72 = 0x80 - 14 when t >= 14, and
    // adding 0x7f to t ^ ' ' when t is not a blank. A byte with its own top bit set is no space.
    const std::uint64_t x = load_little_endian(p);
    constexpr std::uint64_t LOW = 0x7f7f7f7f7f7f7f7fu;
    constexpr std::uint64_t TOP = 0x8080808080808080u;
    const std::uint64_t t = x & LOW;
    const std::uint64_t control = (t + 0x7777777777777777u) & ~(t + 0x7272727272727272u);
    const std::uint64_t blank = ~((t ^ 0x2020202020202020u) + LOW);
    const std::uint64_t space = (control | blank) & ~x & TOP;
    const std::uint64_t not_space = ~space & TOP;
    return not_space == 0 ? 8 : std::countr_zero(not_space) / 8;
}

// The value of the 8 digits whose values are the bytes of v, the first digit in its lowest byte
// (v as load_little_endian reads 8 bytes); bytes that are not part of the number must be 0 (they
// act as leading zeros).
inline std::uint64_t eight_digits_value(std::uint64_t v) {
    // Read little-endian, byte i holds digit d_i, d0 the most significant. First each byte gets 10
    // times itself plus the byte above it: bytes 0, 2, 4, 6 then hold the 2-digit values
    // 10 d0 + d1, 10 d2 + d3, ... (below 100, so nothing carries out of a byte that is kept). Then
    // two multiplies pick those four values out and weigh them: 10^6, 10^4, 10^2 and 1 times pairs
    // 0..3 land, summed, in the upper 32 bits (pair 0 times 100 and pair 1 times 1 reach bit 32 as
    // 10^6 and 10^4 through the << 32 of the constants' high parts; the low parts' products stay
    // below bit 32).
    v = v * 10 + (v >> 8);
    const std::uint64_t pairs_02 = v & 0x000000ff000000ffu;
    const std::uint64_t pairs_13 = (v >> 16) & 0x000000ff000000ffu;
    return (pairs_02 * (100 + (std::uint64_t{1000000} << 32)) +
            pairs_13 * (1 + (std::uint64_t{10000} << 32))) >>
           32;
}

// The value of the count digits at p, all at once. REQUIRES: 1 <= count <= 8, and p[0..count-1]
// digits.
inline std::uint64_t digits_value(const char* p, int count) {
    // The digit values move to the top count bytes; the zero bytes below them act as leading
    // zeros.
    return eight_digits_value((load_little_endian(p) ^ 0x3030303030303030u) << (64 - 8 * count));
}

// Which of 16 bytes are digits and which are white space: bit i stands for byte i.
struct ByteClasses {
    unsigned digits;
    unsigned spaces;
};

// 16 bytes as a generic vector: the compiler uses the processor's 16-byte vectors (SSE2, NEON)
// where it has them.
typedef std::uint8_t Bytes16 __attribute__((vector_size(16)));

// One bit per byte of x, whose bytes are each 0 or 0xff: bit i is set when byte i is.
inline unsigned gather_byte_bits(std::uint64_t x) {
    // Bit 0 of each byte, then one multiply: bit 8i times bit 8j + 7 - j of the constant (0x80 in
    // byte 0, 0x40 in byte 1, ..., 0x01 in byte 7) lands at bit 8(i + j) + 7 - j, which is
    // 56 + i for i + j = 7, below bit 56 for i + j < 7 and past bit 63 otherwise; no two products
    // share a bit, so nothing carries, and the top byte holds bit i at bit 56 + i.
    return static_cast<unsigned>((((x >> 7) & 0x0101010101010101u) * 0x0102040810204080u) >> 56);
}

// Bit i set for every byte i of mask that is 0xff, on any processor.
// REQUIRES: every byte of mask 0 or 0xff.
inline unsigned mask_bits_generic(Bytes16 mask) {
    char bytes[16];
    std::memcpy(bytes, &mask, sizeof bytes);
    return gather_byte_bits(load_little_endian(bytes)) |
           gather_byte_bits(load_little_endian(bytes + 8)) << 8;
}

// The same bits, by the one instruction that x86-64 has for it (SSE2, so on every x86-64), which
// the generic form's multiplies cannot match (bench/RESULTS.md has the reader benchmark's figures).
inline unsigned mask_bits(Bytes16 mask) {
#if defined(__SSE2__)
    return static_cast<unsigned>(_mm_movemask_epi8((__m128i)mask));
#else
    return mask_bits_generic(mask);
#endif
}

inline ByteClasses classify_16(const char* p) {
    Bytes16 bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    // Bytes are unsigned: those below '0' or '\t' wrap to large values, so one compare tests each
    // range (digits '0'..'9'; tab, line feed, vertical tab, form feed, carriage return).
    const Bytes16 digit = (Bytes16)(bytes - '0' < 10);
    const Bytes16 space = (Bytes16)((bytes == ' ') | (bytes - '\t' < 5));
    return {mask_bits(digit), mask_bits(space)};
}

// The bytes classified at once as a block, and which of them are digits and which white space:
// bit i stands for byte i.
constexpr std::size_t BLOCK_BYTES = 64;

struct BlockClasses {
    std::uint64_t digits;
    std::uint64_t spaces;
};

inline BlockClasses classify_block(const char* p) {
    BlockClasses classes = {0, 0};
    for (int w = 0; w < 4; ++w) {
        const ByteClasses window = classify_16(p + 16 * w);
        classes.digits |= std::uint64_t{window.digits} << (16 * w);
        classes.spaces |= std::uint64_t{window.spaces} << (16 * w);
    }
    return classes;
}

// The numbers a block can settle: the first and the last digit of each run of digits from byte 0
// on, as long as only white space comes between them, none has more than 8 digits and the byte
// after each lies in the block. REQUIRES: the block does not start inside a number.
struct BlockRuns {
    std::uint64_t starts;
    std::uint64_t ends;
};

inline BlockRuns block_runs(const char* p) {
    const BlockClasses classes = classify_block(p);
    const std::uint64_t digits = classes.digits;
    BlockRuns runs = {digits & ~(digits << 1), digits & ~(digits >> 1)};
    // The numbers stop at the first byte that is neither white space nor a digit (a sign, say),
    // and before the run that reaches the block's last byte, which may go on.
    const std::uint64_t other = ~(digits | classes.spaces);
    runs.starts &= (other & (0 - other)) - 1;
    if (digits >> (BLOCK_BYTES - 1)) {
        runs.starts &= ~(std::uint64_t{1} << (63 - std::countl_zero(runs.starts | 1)));
    }
    // A run of more than 8 digits (leading zeros, or out of range) leaves the whole block to the
    // full way: a digit with 8 digits after it.
    std::uint64_t nine = digits & (digits >> 1);
    nine &= nine >> 2;
    nine &= (nine >> 4) & (digits >> 8);
    if (nine != 0) runs.starts = 0;
    return runs;
}

// Four numbers, or the 8 digit bytes of two numbers as eight_digits_value takes them, each in
// memory order.
typedef std::int32_t Values4 __attribute__((vector_size(16)));
typedef std::uint64_t Digits2 __attribute__((vector_size(16)));
typedef std::uint16_t Shorts8 __attribute__((vector_size(16)));
typedef std::uint32_t Words4 __attribute__((vector_size(16)));

// The digit pairs of the two numbers of digits, as eight_digits_value forms them: 16-bit lane i
// holds 10 times digit 2i plus digit 2i + 1 of its number (lanes 0 to 3 the first number).
inline Shorts8 digit_pairs(Digits2 digits) {
    const Shorts8 bytes = (Shorts8)digits;  // lane i: bytes 2i and 2i + 1 in memory order
    if constexpr (std::endian::native == std::endian::little) {
        return (bytes & 0xff) * 10 + (bytes >> 8);
    } else {
        return (bytes >> 8) * 10 + (bytes & 0xff);
    }
}

// The values of four numbers at once, as eight_digits_value gives them one by one: the first two
// from first, the others from second; on any processor. A lane's two 16-bit halves hold a pair
// times 100 and the pair after it, in either order, so their sum is the 4-digit half whichever the
// byte order; a 64-bit lane holds a number's two halves, the first one in the lower 32 bits on a
// little-endian processor.
inline Values4 eight_digits_values_generic(Digits2 first, Digits2 second) {
    const auto numbers = [](Digits2 digits) {
        const Words4 weighed =
            (Words4)(digit_pairs(digits) * Shorts8{100, 1, 100, 1, 100, 1, 100, 1});
        const Digits2 halves = (Digits2)((weighed & 0xffff) + (weighed >> 16));
        if constexpr (std::endian::native == std::endian::little) {
            return (Words4)((halves & 0xffffffffu) * 10000 + (halves >> 32));
        } else {
            return (Words4)((halves >> 32) * 10000 + (halves & 0xffffffffu));
        }
    };
    // Each 64-bit lane's value is below 10^8: the 32-bit half of it that holds the value.
    constexpr int V = std::endian::native == std::endian::little ? 0 : 1;
    return (Values4)__builtin_shufflevector(numbers(first), numbers(second), V, V + 2, V + 4,
                                            V + 6);
}

// The same by the multiply-and-add of 16-bit lanes that x86-64 has (SSE2, so on every x86-64):
// pairs of pairs make the halves of 4 digits, below 10^4, which fit in 16 bits, and pairs of halves
// make the numbers. It beats the generic lanes, whose 64-bit lane multiplies SSE2 lacks, by more
// than the 10% that processor-specific code must gain (bench/RESULTS.md).
inline Values4 eight_digits_values(Digits2 first, Digits2 second) {
#if defined(__SSE2__)
    const __m128i hundred = _mm_set1_epi32(100 | 1 << 16);
    const __m128i halves = _mm_packs_epi32(_mm_madd_epi16((__m128i)digit_pairs(first), hundred),
                                           _mm_madd_epi16((__m128i)digit_pairs(second), hundred));
    return (Values4)_mm_madd_epi16(halves, _mm_set1_epi32(10000 | 1 << 16));
#else
    return eight_digits_values_generic(first, second);
#endif
}

// The 8 bytes that load_little_endian read as chunk, as they lay in memory when held in a lane.
inline std::uint64_t in_memory_order(std::uint64_t chunk) {
    if constexpr (std::endian::native == std::endian::big) chunk = __builtin_bswap64(chunk);
    return chunk;
}

// Whether bits has at least four bits set.
inline bool four_or_more(std::uint64_t bits) {
    bits &= bits - 1;
    bits &= bits - 1;
    bits &= bits - 1;
    return bits != 0;
}

// The digit values of the first run left in runs, which it takes out, as eight_digits_value
// takes them: the 8 bytes that end at the run's last digit, of which only the run's are kept, so
// that bytes before it need not be digits. done becomes the offset after the run.
// REQUIRES: runs.starts != 0, and the 7 bytes before p readable (the reader keeps slack there).
inline std::uint64_t next_run_digits(const char* p, BlockRuns& runs, std::size_t& done) {
    // Ones in the top 1 to 8 bytes, for runs of 1 to 8 digits.
    static constexpr std::uint64_t KEEP[8] = {
        0xff00000000000000u, 0xffff000000000000u, 0xffffff0000000000u, 0xffffffff00000000u,
        0xffffffffff000000u, 0xffffffffffff0000u, 0xffffffffffffff00u, 0xffffffffffffffffu};
    const auto start = static_cast<unsigned>(__builtin_ctzll(runs.starts));
    const auto last = static_cast<unsigned>(__builtin_ctzll(runs.ends));
    runs.starts &= runs.starts - 1;
    runs.ends &= runs.ends - 1;
    done = last + 1;
    return (load_little_endian(p + last - 7) ^ 0x3030303030303030u) & KEEP[last - start];
}

// The value of the first run left in runs, which it takes out; done becomes the offset after it.
// REQUIRES: as next_run_digits.
inline std::int32_t next_run_value(const char* p, BlockRuns& runs, std::size_t& done) {
    return static_cast<std::int32_t>(eight_digits_value(next_run_digits(p, runs, done)));
}

// Reads up to room of the runs left in runs into values, four at a time while it can, and
// returns how many it read; done becomes the offset after the last. REQUIRES: as next_run_value.
inline std::int32_t take_runs(const char* p, BlockRuns& runs, std::size_t& done,
                              std::int32_t* values, std::int32_t room) {
    std::int32_t taken = 0;
    while (runs.starts != 0 && taken < room) {
        if (room - taken >= 4 && four_or_more(runs.starts)) {
            const std::uint64_t d0 = next_run_digits(p, runs, done);
            const std::uint64_t d1 = next_run_digits(p, runs, done);
            const std::uint64_t d2 = next_run_digits(p, runs, done);
            const std::uint64_t d3 = next_run_digits(p, runs, done);
            const Values4 four =
                eight_digits_values(Digits2{in_memory_order(d0), in_memory_order(d1)},
                                    Digits2{in_memory_order(d2), in_memory_order(d3)});
            std::memcpy(values + taken, &four, sizeof four);
            taken += 4;
        } else {
            values[taken++] = next_run_value(p, runs, done);
        }
    }
    return taken;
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

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace number_chunks
