// The number reader's bulk path (read_ahead.h), built for the targets of the read_ahead family
// and, as generic::read_ahead, for any processor. The text goes 64 bytes at a time: each block is
// classified into bit masks of its digits and its white space, and from the masks alone plain bit
// operations find where each token starts and ends and where the first token that the path does
// not read begins, the same way on every target. Then the numbers that end in the block are
// converted: with AVX-512 VBMI and VBMI2, 16 at a time, their last digits' positions compressed
// into one vector and each number's 8 bytes gathered from this block and the one before by one
// byte permutation of the two; with AVX2, 8 at a time, the positions written from a table of the
// set bits of each byte of a mask and each number's 8 bytes loaded from the text; in the generic
// build one by one.
#include "read_ahead.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__AVX512VBMI2__) || defined(__AVX2__)
#include <immintrin.h>
#endif
#if defined(__AVX512VBMI2__)
// GCC 12's intrinsics build the "undefined" vectors they pass for unused lanes from themselves
// (__m512i __Y = __Y) and then warn, where they are inlined, that __Y may be used uninitialised;
// the lanes are never used.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#else
#include "number_chunks.h"
#endif

namespace KERNEL_TARGET {
namespace {

constexpr std::size_t BLOCK_BYTES = 64;

// Bit counts by the compiler's builtins, which become instructions (or calls to the compiler's
// own library) in place. The standard library's std::countr_zero and the like are templates that
// an unoptimised build keeps as functions, one copy for the whole program, and the linker may
// take the copy of a source built for a target (this one's AVX2 path is built with BMI1's tzcnt,
// which counts 64 for no bit set only where the processor has BMI1) into code built for another.
// REQUIRES: x != 0 for the first two.
int low_zeros(std::uint64_t x) {
    return __builtin_ctzll(x);
}

int high_zeros(std::uint64_t x) {
    return __builtin_clzll(x);
}

int bits_set(std::uint64_t x) {
    return __builtin_popcountll(x);
}

// The bits below bit `bits`, for any bits: all 64 from 64 on.
std::uint64_t below(std::size_t bits) {
    return bits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
}

#if defined(__AVX512VBMI2__)

// A block of text: its bytes, those at or past the end of the text zero, and which of them are
// digits and which white space, bit i for byte i.
struct Block {
    __m512i bytes;
    std::uint64_t digits;
    std::uint64_t spaces;
};

Block load_block(const char* text, std::size_t at, std::size_t end) {
    if (at >= end) return {_mm512_setzero_si512(), 0, 0};
    // Near the end a masked load, which touches no byte that it leaves out, so none at or past
    // end; elsewhere a plain one, which is faster.
    const __m512i bytes = end - at >= BLOCK_BYTES
                              ? _mm512_loadu_si512(text + at)
                              : _mm512_maskz_loadu_epi8(below(end - at), text + at);
    // Bytes are unsigned: those below '0' or '\t' wrap to large values, so one compare tests each
    // range (digits '0'..'9'; tab, line feed, vertical tab, form feed, carriage return). A zero
    // byte is neither.
    const __mmask64 digits =
        _mm512_cmplt_epu8_mask(_mm512_sub_epi8(bytes, _mm512_set1_epi8('0')), _mm512_set1_epi8(10));
    const __mmask64 spaces =
        _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(' ')) |
        _mm512_cmplt_epu8_mask(_mm512_sub_epi8(bytes, _mm512_set1_epi8('\t')), _mm512_set1_epi8(5));
    return {bytes, _cvtmask64_u64(digits), _cvtmask64_u64(spaces)};
}

// 64 bytes, byte i of them f(i).
struct ByteTable {
    alignas(64) std::uint8_t bytes[64];
};

template <class F>
constexpr ByteTable byte_table(F f) {
    ByteTable table = {};
    for (int i = 0; i < 64; ++i) table.bytes[i] = static_cast<std::uint8_t>(f(i));
    return table;
}

__m512i load_table(const ByteTable& table) {
    return _mm512_load_si512(table.bytes);
}

// 0, 1, ..., 63: compressed by a mask, the positions of its set bits in order.
constexpr ByteTable POSITIONS = byte_table([](int i) { return i; });
// Which of 16 numbers each 8-byte lane of the two gathered vectors holds: numbers 4j and 4j + 1
// in lanes 2j and 2j + 1 of the first, 4j + 2 and 4j + 3 in those of the second. The conversion
// packs the two vectors 128 bits at a time (4 lanes of each), and this order makes the 16 values
// it gives come out in the numbers' order.
constexpr ByteTable FIRST_LANES = byte_table([](int i) { return 4 * (i / 16) + (i / 8) % 2; });
constexpr ByteTable SECOND_LANES = byte_table([](int i) { return 4 * (i / 16) + (i / 8) % 2 + 2; });
// Byte j of a lane, for a number whose last digit is byte e of the block, is byte
// 64 + e - 7 + j of the block before and the block together.
constexpr ByteTable WINDOW = byte_table([](int i) { return 64 - 7 + i % 8; });

// Writes base plus the position of each set bit of mask, in order, to out[0..] (and what lies
// up to 32 entries after it, which room always holds). REQUIRES: at most 32 bits set.
void store_positions(std::uint64_t mask, std::uint32_t base, std::uint32_t* out,
                     std::int32_t /*room*/) {
    const __m512i positions =
        _mm512_maskz_compress_epi8(_cvtu64_mask64(mask), load_table(POSITIONS));
    const __m512i offset = _mm512_set1_epi32(static_cast<int>(base));
    _mm512_storeu_si512(
        out, _mm512_add_epi32(_mm512_cvtepu8_epi32(_mm512_castsi512_si128(positions)), offset));
    if (bits_set(mask) > 16) {
        _mm512_storeu_si512(
            out + 16, _mm512_add_epi32(
                          _mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(positions, 1)), offset));
    }
}

// The two 4-digit halves of the numbers whose 8 bytes end each 8-byte lane of bytes, in the
// lane's two 32-bit halves, the first half lower: the digits that end the lane are the number's
// own (a number read here has a byte that is no digit before it among those 8, or 8 digits), and
// every other byte counts as a leading zero.
__m512i four_digit_halves(__m512i bytes) {
    const __m512i values = _mm512_sub_epi8(bytes, _mm512_set1_epi8('0'));
    // Less 9 with saturation, digits are 0 and other bytes are not, so a lane's leading zero
    // bits, rounded down to whole bytes, are 8 times the digits that end it (its bytes are in
    // memory order, so its last byte is its highest). All ones shifted left by the lane's other
    // bits keep just those digits.
    const __m512i others = _mm512_subs_epu8(values, _mm512_set1_epi8(9));
    const __m512i digit_bits =
        _mm512_and_si512(_mm512_lzcnt_epi64(others), _mm512_set1_epi64(~std::int64_t{7}));
    const __m512i keep = _mm512_sllv_epi64(_mm512_set1_epi64(-1),
                                           _mm512_sub_epi64(_mm512_set1_epi64(64), digit_bits));
    const __m512i kept = _mm512_and_si512(values, keep);
    // 10 times each even byte plus the odd one after it (the earlier digit weighs more), then
    // 100 times each even pair plus the odd one: below 10^4 in 32 bits.
    const __m512i pairs = _mm512_maddubs_epi16(kept, _mm512_set1_epi16(1 << 8 | 10));
    return _mm512_madd_epi16(pairs, _mm512_set1_epi32(1 << 16 | 100));
}

// The 8 bytes that end at each number's last digit, for the numbers chosen by lanes from those
// whose last digits' positions are the bytes of last (see FIRST_LANES).
__m512i gather_numbers(const Block& before, const Block& block, __m512i last, __m512i lanes) {
    const __m512i at = _mm512_add_epi8(_mm512_permutexvar_epi8(lanes, last), load_table(WINDOW));
    return _mm512_permutex2var_epi8(before.bytes, at, block.bytes);
}

// Writes the values of the numbers whose last digits are the set bits of ends, in order, to
// out[0..] (and what lies up to 32 entries after it), 16 at a time. REQUIRES: at most 32 bits set.
void store_values(const Block& before, const Block& block, std::uint64_t ends, const char* /*text*/,
                  std::size_t /*from*/, std::size_t /*end*/, std::uint32_t /*base*/,
                  const std::uint32_t* /*first*/, std::int32_t* out) {
    const __m512i last = _mm512_maskz_compress_epi8(_cvtu64_mask64(ends), load_table(POSITIONS));
    const int count = bits_set(ends);
    for (int done = 0; done < count; done += 16) {
        const __m512i skip = _mm512_set1_epi8(static_cast<char>(done));
        const __m512i first = four_digit_halves(
            gather_numbers(before, block, last, _mm512_add_epi8(load_table(FIRST_LANES), skip)));
        const __m512i second = four_digit_halves(
            gather_numbers(before, block, last, _mm512_add_epi8(load_table(SECOND_LANES), skip)));
        // The halves, below 10^4, fit in 16 bits: 10^4 times each first half plus the second.
        const __m512i values = _mm512_madd_epi16(_mm512_packus_epi32(first, second),
                                                 _mm512_set1_epi32(1 << 16 | 10000));
        _mm512_storeu_si512(out + done, values);
    }
}

#elif defined(__AVX2__)

// A block of text: which of its bytes are digits and which white space, bit i for byte i, those
// at or past the end of the text neither.
struct Block {
    std::uint64_t digits;
    std::uint64_t spaces;
};

// Bit i set for each byte i of the 32 at p that is a digit, and for each that is white space.
[[gnu::always_inline]] inline void classify_32(const char* p, std::uint32_t& digits,
                                               std::uint32_t& spaces) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    // Bytes are unsigned: those below '0' wrap to large values, so one unsigned minimum tests the
    // range '0'..'9': x is at most 9 exactly when min(x, 9) is x. A zero byte is no digit.
    const __m256i digit_values = _mm256_sub_epi8(bytes, _mm256_set1_epi8('0'));
    const __m256i digit =
        _mm256_cmpeq_epi8(_mm256_min_epu8(digit_values, _mm256_set1_epi8(9)), digit_values);
    // Each white space byte is the only one of its low 4 bits among them (blank 0x20, tab to
    // carriage return 0x09 to 0x0d), so a byte is white space exactly when the table gives it
    // back by its low 4 bits. The other entries are 0, which differs from every byte of their low
    // 4 bits, and the shuffle gives 0 for a byte with its top bit set, which is no such byte.
    const __m256i white =
        _mm256_setr_epi8(' ', 0, 0, 0, 0, 0, 0, 0, 0, '\t', '\n', '\v', '\f', '\r', 0, 0, ' ', 0, 0,
                         0, 0, 0, 0, 0, 0, '\t', '\n', '\v', '\f', '\r', 0, 0);
    const __m256i space = _mm256_cmpeq_epi8(_mm256_shuffle_epi8(white, bytes), bytes);
    digits = static_cast<std::uint32_t>(_mm256_movemask_epi8(digit));
    spaces = static_cast<std::uint32_t>(_mm256_movemask_epi8(space));
}

[[gnu::always_inline]] inline Block classify_block(const char* bytes) {
    std::uint32_t digits[2];
    std::uint32_t spaces[2];
    classify_32(bytes, digits[0], spaces[0]);
    classify_32(bytes + 32, digits[1], spaces[1]);
    return {std::uint64_t{digits[1]} << 32 | digits[0], std::uint64_t{spaces[1]} << 32 | spaces[0]};
}

// The last block, which the text ends inside: its bytes go to a zeroed copy first, so that no
// byte at or past end is read. Apart, so that the copy's room takes no stack in the common case.
[[gnu::noinline]] Block load_last_block(const char* text, std::size_t at, std::size_t end) {
    alignas(32) char copy[BLOCK_BYTES] = {};
    for (std::size_t i = 0; at + i < end; ++i) copy[i] = text[at + i];
    return classify_block(copy);
}

Block load_block(const char* text, std::size_t at, std::size_t end) {
    if (at >= end) return {0, 0};
    if (end - at < BLOCK_BYTES) return load_last_block(text, at, end);
    return classify_block(text + at);
}

// For each byte value, the positions of its set bits in order, then zeros.
struct BitPositions {
    alignas(8) std::uint8_t of[256][8];
};

constexpr BitPositions bit_positions() {
    BitPositions table = {};
    for (int byte = 0; byte < 256; ++byte) {
        int n = 0;
        for (int bit = 0; bit < 8; ++bit) {
            if ((byte >> bit & 1) != 0) table.of[byte][n++] = static_cast<std::uint8_t>(bit);
        }
    }
    return table;
}

constexpr BitPositions BIT_POSITIONS = bit_positions();

// Writes base plus the position of each set bit of mask, in order, to out[0..], and what lies up
// to 8 entries after them: per byte of the mask, its 8 positions from the table widened to 32
// bits, the byte's place added, in one store, and out moved on by the byte's set bits.
void store_positions_by_bytes(std::uint64_t mask, std::uint32_t base, std::uint32_t* out) {
    const __m256i at_base = _mm256_set1_epi32(static_cast<int>(base));
    for (int byte = 0; byte < 8; ++byte) {
        const unsigned bits = static_cast<unsigned>(mask >> (8 * byte)) & 0xff;
        // The byte's place added while the positions are bytes: at most 63.
        const __m128i positions =
            _mm_add_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(BIT_POSITIONS.of[bits])),
                         _mm_set1_epi8(static_cast<char>(8 * byte)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                            _mm256_add_epi32(_mm256_cvtepu8_epi32(positions), at_base));
        out += bits_set(bits);
    }
}

// The same, writing nothing past the positions themselves.
void store_positions_exactly(std::uint64_t mask, std::uint32_t base, std::uint32_t* out) {
    for (; mask != 0; mask &= mask - 1) {
        *out++ = base + static_cast<std::uint32_t>(low_zeros(mask));
    }
}

// Writes base plus the position of each set bit of mask, in order, to out[0..]; room is the
// entries out may take, and where it takes the table's 8 more, it does.
void store_positions(std::uint64_t mask, std::uint32_t base, std::uint32_t* out,
                     std::int32_t room) {
    if (bits_set(mask) + 8 <= room) {
        store_positions_by_bytes(mask, base, out);
    } else {
        store_positions_exactly(mask, base, out);
    }
}

// The values of 8 numbers whose 8 bytes that end at their last digits start at windows[0..7]:
// each window a 64-bit lane with its bytes turned round, so that the last digit is the lowest,
// and only the digits that begin it kept, converted together. REQUIRES: every byte of a window is
// a digit, white space or a zero byte, and one that is no digit comes right before the number
// unless it has 8 digits.
__m256i eight_values(const char* const* windows) {
    const auto load = [windows](int i) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(windows[i]));
    };
    const auto pair = [&](int i) { return _mm_unpacklo_epi64(load(i), load(i + 1)); };
    // Numbers 0 to 3 in the lanes of one vector, 4 to 7 in those of the other.
    const __m256i low = _mm256_inserti128_si256(_mm256_castsi128_si256(pair(0)), pair(2), 1);
    const __m256i high = _mm256_inserti128_si256(_mm256_castsi128_si256(pair(4)), pair(6), 1);
    const __m256i turn = _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8, 7,
                                          6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
    const auto digits_of = [turn](__m256i lane_bytes) {
        const __m256i bytes = _mm256_shuffle_epi8(lane_bytes, turn);
        // White space and zero bytes lie below '0', digits do not: all ones in each byte before
        // the number. The bits below the lowest set bit of a lane, (x - 1) & ~x, are then its
        // number's digits (all 64 when there is none before it).
        const __m256i others = _mm256_cmpgt_epi8(_mm256_set1_epi8('0'), bytes);
        const __m256i digits =
            _mm256_andnot_si256(others, _mm256_add_epi64(others, _mm256_set1_epi64x(-1)));
        return _mm256_and_si256(_mm256_sub_epi8(bytes, _mm256_set1_epi8('0')), digits);
    };
    // Each even byte (the later digit) plus 10 times the odd one after it, then each even pair
    // plus 100 times the odd one: the two 4-digit halves of each number, below 10^4, the last in
    // the lower 32 bits of its lane.
    const auto halves = [](__m256i digits) {
        const __m256i pairs = _mm256_maddubs_epi16(digits, _mm256_set1_epi16(10 << 8 | 1));
        return _mm256_madd_epi16(pairs, _mm256_set1_epi32(100 << 16 | 1));
    };
    // The halves fit in 16 bits: each last half plus 10^4 times the first. Packing works within
    // 128-bit lanes, so the values come out as numbers 0, 1, 4, 5, 2, 3, 6, 7, and the 64-bit
    // pairs are put back in order.
    const __m256i values =
        _mm256_madd_epi16(_mm256_packus_epi32(halves(digits_of(low)), halves(digits_of(high))),
                          _mm256_set1_epi32(10000 << 16 | 1));
    return _mm256_permute4x64_epi64(values, 0xd8);
}

// Writes the values of the numbers whose last digits are the set bits of ends, in order, to
// out[0..] (and what lies up to 32 entries after it), 8 at a time. In the first block (base is
// from) a number's 8 bytes may reach before from, where the text is read as white space: they
// come from a copy of the block behind 8 zero bytes. REQUIRES: at most 32 bits set.
void store_values(const Block& /*before*/, const Block& /*block*/, std::uint64_t ends,
                  const char* text, std::size_t from, std::size_t end, std::uint32_t base,
                  const std::uint32_t* /*first*/, std::int32_t* out) {
    if (ends == 0) return;
    const char* window_base = text + base - 7;  // the window of a number whose last digit is byte 0
    alignas(32) char copy[8 + BLOCK_BYTES];
    if (base == from) {
        std::memset(copy, 0, 8);
        for (std::size_t i = 0; i < BLOCK_BYTES; ++i)
            copy[8 + i] = from + i < end ? text[from + i] : 0;
        window_base = copy + 1;
    }
    const int count = bits_set(ends);
    for (int done = 0; done < count; done += 8) {
        // Each lane takes the lowest bit left. Once none is left, BMI1's count of 64 is held to
        // the last bit's place: the lanes past the last number take its window again, which lies
        // inside the text. No branch on the data.
        const char* windows[8];
        const unsigned last = 63 - static_cast<unsigned>(high_zeros(ends));
        for (int i = 0; i < 8; ++i) {
            windows[i] = window_base + std::min(static_cast<unsigned>(_tzcnt_u64(ends)), last);
            ends &= ends - 1;
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + done), eight_values(windows));
    }
}

#else

// A block of text: which of its bytes are digits and which white space, bit i for byte i, those
// at or past the end of the text neither.
struct Block {
    std::uint64_t digits;
    std::uint64_t spaces;
};

Block load_block(const char* text, std::size_t at, std::size_t end) {
    if (at >= end) return {0, 0};
    if (end - at >= BLOCK_BYTES) {
        const number_chunks::BlockClasses classes = number_chunks::classify_block(text + at);
        return {classes.digits, classes.spaces};
    }
    // Zero bytes past the end, which are neither.
    char bytes[BLOCK_BYTES] = {};
    for (std::size_t i = 0; at + i < end; ++i) bytes[i] = text[at + i];
    const number_chunks::BlockClasses classes = number_chunks::classify_block(bytes);
    return {classes.digits, classes.spaces};
}

void store_positions(std::uint64_t mask, std::uint32_t base, std::uint32_t* out,
                     std::int32_t /*room*/) {
    for (; mask != 0; mask &= mask - 1) *out++ = base + static_cast<std::uint32_t>(low_zeros(mask));
}

// Number i, whose last digit is the i-th set bit of ends, starts at text[first[i]]: its value
// from the 8 bytes that end at its last digit, of which only its own are kept.
void store_values(const Block& /*before*/, const Block& /*block*/, std::uint64_t ends,
                  const char* text, std::size_t /*from*/, std::size_t /*end*/, std::uint32_t base,
                  const std::uint32_t* first, std::int32_t* out) {
    for (; ends != 0; ends &= ends - 1) {
        const std::uint32_t last = base + static_cast<std::uint32_t>(low_zeros(ends));
        const std::uint32_t others = 8 - (last - *first++ + 1);  // bytes before the number
        const std::uint64_t digits =
            number_chunks::load_little_endian(text + last - 7) ^ 0x3030303030303030u;
        *out++ = static_cast<std::int32_t>(
            number_chunks::eight_digits_value(digits >> (8 * others) << (8 * others)));
    }
}

#endif

}  // namespace

std::int32_t read_ahead(const char* text, std::size_t from, std::size_t end, std::int32_t* values,
                        std::uint32_t* starts, std::int32_t room) {
    std::int32_t read = 0;     // numbers read, their values in values[0..read-1]
    std::int32_t started = 0;  // tokens whose starts are written: read, or read + 1 for a token
                               // that goes on into the next block
    std::size_t stop = from;
    // What the blocks before leave for the next: which of their bytes belong to tokens, and which
    // end runs of 2 and of 4 such bytes (to find runs of 9 across the boundary); where the last
    // token that started in them starts. The text reads as if white space came before it.
    std::uint64_t tokens_before = 0;
    std::uint64_t twos_before = 0;
    std::uint64_t fours_before = 0;
    std::size_t last_start = from;
    Block before = load_block(text, end, end);  // nothing: zero bytes
    Block block = load_block(text, from, end);
    for (std::size_t base = from;; base += BLOCK_BYTES) {
        if (read > room - READ_AHEAD_BLOCK_NUMBERS) {
            // A token that runs on into this block is left for the next reading too.
            stop = (tokens_before >> 63 & ~block.spaces & 1) != 0 ? last_start : base;
            break;
        }
        const Block next = load_block(text, base + BLOCK_BYTES, end);
        const std::uint64_t tokens = ~block.spaces;
        std::uint64_t token_starts = tokens & ~(tokens << 1 | tokens_before >> 63);
        std::uint64_t token_ends = tokens & ~(tokens >> 1 | ~next.spaces << 63);
        // The bytes that end a run of 9 token bytes, too long for a number of 8 digits.
        const std::uint64_t twos = tokens & (tokens << 1 | tokens_before >> 63);
        const std::uint64_t fours = twos & (twos << 2 | twos_before >> 62);
        const std::uint64_t eights = fours & (fours << 4 | fours_before >> 60);
        const std::uint64_t nines = eights & (tokens << 8 | tokens_before >> 56);
        // A byte of a token that is no digit (bytes past the end among them), or the ninth of a
        // run: the token it belongs to, and all after it, are left to the reader.
        const std::uint64_t refused = (tokens & ~block.digits) | nines;
        if (refused != 0) {
            const std::uint64_t starts_up_to = token_starts & below(low_zeros(refused) + 1);
            stop = starts_up_to != 0 ? base + 63 - high_zeros(starts_up_to) : last_start;
            const std::uint64_t kept = stop > base ? below(stop - base) : 0;
            token_starts &= kept;
            token_ends &= kept;
        }
        store_positions(token_starts, static_cast<std::uint32_t>(base), starts + started,
                        room + 1 - started);
        started += bits_set(token_starts);
        store_values(before, block, token_ends, text, from, end, static_cast<std::uint32_t>(base),
                     starts + read, values + read);
        read += bits_set(token_ends);
        if (refused != 0) break;
        if (token_starts != 0) last_start = base + 63 - high_zeros(token_starts);
        tokens_before = tokens;
        twos_before = twos;
        fours_before = fours;
        before = block;
        block = next;
    }
    starts[read] = static_cast<std::uint32_t>(stop);
    return read;
}

}  // namespace KERNEL_TARGET
