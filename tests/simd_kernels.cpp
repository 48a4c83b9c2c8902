// Each helper of simd.h applied to one vector, for every lane type and vector width the kernels
// use, built once per kernel target.
#include "simd_kernels.h"

#include <cstring>
#include <type_traits>

#include "simd.h"

namespace KERNEL_TARGET {
namespace {

template <class V>
void put(std::uint8_t* to, V v) {
    simd::store(to, v);
}

template <class T, int BYTES>
void apply(const std::uint8_t* a_bytes, const std::uint8_t* b_bytes, SimdResults& out) {
    constexpr int LANES = BYTES / static_cast<int>(sizeof(T));
    using V = simd::Vector<T, LANES>;
    const V a = simd::load<V>(a_bytes);
    const V b = simd::load<V>(b_bytes);
    put(out.sum, simd::wrapping_add(a, b));
    put(out.difference, simd::wrapping_sub(a, b));
    put(out.larger, simd::max(a, b));
    put(out.smaller, simd::min(a, b));
    put(out.splat, simd::splat<V>(b[0]));
    put(out.iota, simd::iota<V>());
    put(out.broadcast, simd::broadcast_lane<1>(a));
    put(out.rotated, simd::rotate<3>(a));
    put(out.swapped, simd::swap_pairs(a));
    put(out.reloaded, simd::load<V>(a_bytes + 1));
    const T largest = simd::largest_lane(a);
    std::memcpy(out.largest, &largest, sizeof largest);
    const T ored = simd::or_of_lanes(a);
    std::memcpy(out.ored, &ored, sizeof ored);
    out.any = simd::any(a);
    out.has_lane_bits = LANES <= 8 * static_cast<int>(sizeof(T));
    out.lane_bits = 0;
    if constexpr (LANES <= 8 * static_cast<int>(sizeof(T))) out.lane_bits = simd::lane_bits(a);
}

template <class T>
void apply_width(int vector_bytes, const std::uint8_t* a, const std::uint8_t* b, SimdResults& out) {
    if (vector_bytes == 16) apply<T, 16>(a, b, out);
    if (vector_bytes == 32) apply<T, 32>(a, b, out);
    if (vector_bytes == 64) apply<T, 64>(a, b, out);
}

// The lanes of the signed type Signed, or of its unsigned twin.
template <class Signed>
void apply_signed_or_not(bool is_signed, int vector_bytes, const std::uint8_t* a,
                         const std::uint8_t* b, SimdResults& out) {
    if (is_signed) {
        apply_width<Signed>(vector_bytes, a, b, out);
    } else {
        apply_width<std::make_unsigned_t<Signed>>(vector_bytes, a, b, out);
    }
}

}  // namespace

void simd_lanes(int lane_bytes, bool is_signed, int vector_bytes, const std::uint8_t* a,
                const std::uint8_t* b, SimdResults& out) {
    std::memset(&out, 0, sizeof out);
    if (lane_bytes == 1) apply_signed_or_not<std::int8_t>(is_signed, vector_bytes, a, b, out);
    if (lane_bytes == 2) apply_signed_or_not<std::int16_t>(is_signed, vector_bytes, a, b, out);
    if (lane_bytes == 4) apply_signed_or_not<std::int32_t>(is_signed, vector_bytes, a, b, out);
    if (lane_bytes == 8) apply_signed_or_not<std::int64_t>(is_signed, vector_bytes, a, b, out);
}

int simd_constants(int value) {
    return simd::with_constant<1, 6>(value, [](auto c) {
        int digits = 0;
        simd::for_each_constant<0, decltype(c)::value>(
            [&](auto i) { digits = digits * 10 + decltype(i)::value + 1; });
        return decltype(c)::value * 1000000 + digits;
    });
}

int simd_vector_bytes() {
    return simd::VECTOR_BYTES;
}

std::int32_t simd_lowest() {
    return simd::LOWEST;
}

}  // namespace KERNEL_TARGET
