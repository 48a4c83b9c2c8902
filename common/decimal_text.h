// Numbers written in decimal straight into a line being built in a writer's buffer, 8 digits at a
// time: the one way the programs' answer lines format their numbers. Each writer stores up to 7
// bytes past the end it returns, which writer_line_room keeps room for.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The 8 decimal digits of value, with leading zeros, as digit values, the first one in the lowest
// byte. REQUIRES: value < 10^8.
inline std::uint64_t eight_digits(std::uint32_t value) {
    // The first 4 digits in the lower 32 bits, the last 4 in the upper. Each half y < 10^4 then
    // splits into y / 100 in its lower 16 bits and y % 100 in its upper, and each quarter z < 100
    // into z / 10 in its lower byte and z % 10 in its upper. The quotients come by multiplying by
    // a rounded-up reciprocal: y * 5243 >> 19 is y / 100 for every y < 10^4, z * 103 >> 10 is
    // z / 10 for every z < 100, and the products stay below 2^32 and 2^16, within their lanes.
    std::uint64_t x = value / 10000 + (std::uint64_t{value % 10000} << 32);
    const std::uint64_t hundreds = ((x * 5243) >> 19) & 0x0000007f0000007fu;
    x = hundreds + ((x - hundreds * 100) << 16);
    const std::uint64_t tens = ((x * 103) >> 10) & 0x000f000f000f000fu;
    return tens + ((x - tens * 10) << 8);
}

// Writes the 8 bytes of text, the lowest first, at out.
inline void put_eight(char* out, std::uint64_t text) {
    if constexpr (std::endian::native == std::endian::big) text = __builtin_bswap64(text);
    std::memcpy(out, &text, sizeof text);
}

inline constexpr std::uint64_t ZEROS = 0x3030303030303030u;  // '0' in every byte

// Writes value in decimal at out and returns the end. Stores at most 11 bytes from out on, up to
// 7 of them past the end it returns (writer_line_room keeps room for them).
[[gnu::always_inline]] inline char* put_int(char* out, std::int32_t value) {
    // Through unsigned arithmetic, so the smallest value needs no special case.
    std::uint32_t magnitude = static_cast<std::uint32_t>(value);
    if (value < 0) {
        *out++ = '-';
        magnitude = 0u - magnitude;
    }
    if (magnitude < 100000000) {
        // Without the leading zeros, which are the lowest zero bytes; 0 keeps its one digit.
        const std::uint64_t digits = eight_digits(magnitude);
        const int zeros = std::countr_zero(digits | std::uint64_t{1} << 56) / 8;
        put_eight(out, (digits >> (8 * zeros)) | ZEROS);
        return out + (8 - zeros);
    }
    // 9 or 10 digits: the first one or two, then 8.
    const std::uint32_t first = magnitude / 100000000;
    if (first >= 10) *out++ = static_cast<char>('0' + first / 10);
    *out++ = static_cast<char>('0' + first % 10);
    put_eight(out, eight_digits(magnitude % 100000000) | ZEROS);
    return out + 8;
}

// Writes value in decimal at out and returns the end. Stores at most 20 bytes from out on, up to
// 7 of them past the end it returns.
inline char* put_int64(char* out, std::int64_t value) {
    std::uint64_t magnitude = static_cast<std::uint64_t>(value);
    if (value < 0) {
        *out++ = '-';
        magnitude = 0u - magnitude;
    }
    if (magnitude < 100000000) return put_int(out, static_cast<std::int32_t>(magnitude));
    // Up to 19 digits: the first 1 to 3, then two groups of 8 where they are needed.
    std::uint64_t low = magnitude % 100000000;
    std::uint64_t high = magnitude / 100000000;
    if (high >= 100000000) {
        out = put_int(out, static_cast<std::int32_t>(high / 100000000));
        put_eight(out, eight_digits(static_cast<std::uint32_t>(high % 100000000)) | ZEROS);
        out += 8;
    } else {
        out = put_int(out, static_cast<std::int32_t>(high));
    }
    put_eight(out, eight_digits(static_cast<std::uint32_t>(low)) | ZEROS);
    return out + 8;
}

// Copies the length bytes of text to out and returns their end.
inline char* put_text(char* out, const char* text, std::size_t length) {
    std::memcpy(out, text, length);
    return out + length;
}
