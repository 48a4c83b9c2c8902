#include "plain_scan.h"

namespace {

bool is_space(std::uint8_t c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool is_digit(std::uint8_t c) {
    return c >= '0' && c <= '9';
}

}  // namespace

Scan scan_numbers(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    Scan scan;
    std::size_t i = 0;
    for (;;) {
        while (i < size && is_space(bytes[i])) ++i;
        scan.last = ReadResult::end_of_input;
        if (i == size) return scan;
        const bool negative = bytes[i] == '-';
        if (bytes[i] == '-' || bytes[i] == '+') ++i;
        scan.last = ReadResult::not_a_number;
        // A sign needs a digit right after it: "-" and "+ 5" both end here.
        if (i == size || !is_digit(bytes[i])) return scan;
        std::int64_t value = 0;
        for (; i < size && is_digit(bytes[i]); ++i) {
            // Past 2^32 the digits are still skipped but no longer added: the value is out of
            // range already, and it stays below 10 * 2^32 + 10, far from overflowing 64 bits.
            if (value <= (std::int64_t{1} << 32)) value = value * 10 + (bytes[i] - '0');
        }
        if (negative) value = -value;
        scan.last = ReadResult::out_of_range;
        if (value > INT32_MAX || value < INT32_MIN) return scan;
        scan.numbers.push_back(static_cast<std::int32_t>(value));
    }
}

AheadReading plain_reading_ahead(const char* text, std::size_t from, std::size_t end) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text);
    AheadReading a;
    std::size_t i = from;
    for (;;) {
        while (i < end && is_space(bytes[i])) ++i;
        std::size_t j = i;
        while (j < end && !is_space(bytes[j])) ++j;
        bool digits = j - i >= 1 && j - i <= 8 && j < end;
        std::int32_t value = 0;
        for (std::size_t k = i; k < j && digits; ++k) {
            digits = is_digit(bytes[k]);
            value = value * 10 + (bytes[k] - '0');
        }
        if (!digits) {
            a.stop = static_cast<std::uint32_t>(i);
            return a;
        }
        a.values.push_back(value);
        a.starts.push_back(static_cast<std::uint32_t>(i));
        i = j;
    }
}
