// The vector helpers of the kernel sources: GCC and Clang generic vectors, which the compiler
// lowers to the instructions of the target a source is built for (AVX2, SSE4.1 or SSE2 on
// x86-64, NEON on aarch64, plain scalar code where there are none). A vector wider than the
// target's registers is split into several by the compiler, so one source serves every width.
//
// Everything here lies in the namespace of the kernel target being built (KERNEL_TARGET), like
// the kernel sources themselves, so that no helper compiled for one instruction set is ever
// linked into code built for another. Include it from kernel sources only, outside any namespace.
// Every operation works on lanes, never on the bytes of a vector, so byte order does not matter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#ifndef KERNEL_TARGET
#error "simd.h is for kernel sources, which the build compiles once per kernel target"
#endif

namespace KERNEL_TARGET::simd {

// The lowest 32-bit value: below every side and every sum, so a lane or pad that must never win
// a maximum or a comparison holds it.
inline constexpr std::int32_t LOWEST = -2147483647 - 1;

// The width of the widest vectors the target computes with, from the build's target list, and how
// many registers it has.
#if !defined(KERNEL_VECTOR_BYTES) || (KERNEL_VECTOR_BYTES > 16 && !defined(__AVX2__)) || \
    (KERNEL_VECTOR_BYTES > 32 && !defined(__AVX512F__))
#error "the build's target list gives each kernel its vector width: 32 bytes needs AVX2, 64 AVX-512"
#endif
inline constexpr int VECTOR_BYTES = KERNEL_VECTOR_BYTES;
#if defined(__aarch64__)
inline constexpr int VECTOR_REGISTERS = 32;
#else
inline constexpr int VECTOR_REGISTERS = 16;
#endif

template <class T, int BYTES>
struct VectorOf {
    typedef T type __attribute__((vector_size(BYTES)));
};

// LANES values of type T, by default as many as fill the target's widest vector.
template <class T, int LANES = VECTOR_BYTES / static_cast<int>(sizeof(T))>
using Vector = typename VectorOf<T, LANES* static_cast<int>(sizeof(T))>::type;

template <class V>
using Lane = std::remove_cvref_t<decltype(std::declval<V>()[0])>;

template <class V>
inline constexpr int LANES_OF = static_cast<int>(sizeof(V) / sizeof(Lane<V>));

// Vectors are read and written through memcpy: any address, no aliasing rule broken.
template <class V>
V load(const void* from) {
    V v;
    std::memcpy(&v, from, sizeof v);
    return v;
}

template <class V>
void store(void* to, V v) {
    std::memcpy(to, &v, sizeof v);
}

// The vector of unsigned lanes of V's width.
template <class V>
using UnsignedOf = Vector<std::make_unsigned_t<Lane<V>>, LANES_OF<V>>;

// a + b and a - b lane by lane, wrapping modulo 2^(lane bits) in signed lanes too, as unsigned
// arithmetic does (a signed sum that overflows would not be defined behaviour).
template <class V>
V wrapping_add(V a, V b) {
    return (V)((UnsignedOf<V>)a + (UnsignedOf<V>)b);
}

template <class V>
V wrapping_sub(V a, V b) {
    return (V)((UnsignedOf<V>)a - (UnsignedOf<V>)b);
}

// value in every lane.
template <class V>
V splat(Lane<V> value) {
    return V{} + value;
}

template <class V>
V max(V a, V b) {
    return a > b ? a : b;
}

template <class V>
V min(V a, V b) {
    return a < b ? a : b;
}

// value in the lanes where mask is all ones, 0 where it is 0. A comparison of 64-bit lanes gives
// a mask of another lane type with clang than with GCC (long long, long); this takes either.
template <class V, class M>
V masked(M mask, V value) {
    static_assert(sizeof(M) == sizeof(V));
    return (V)mask & value;
}

// 0, 1, 2, ... in lane order.
template <class V>
V iota() {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return V{static_cast<Lane<V>>(I)...};
    }
    (std::make_index_sequence<LANES_OF<V>>{});
}

// Lane LANE of v in every lane.
template <int LANE, class V>
V broadcast_lane(V v) {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return __builtin_shufflevector(v, v, ((void)I, LANE)...);
    }
    (std::make_index_sequence<LANES_OF<V>>{});
}

// v with its lanes turned by STEP: lane i holds lane (i + STEP) mod the lane count.
template <int STEP, class V>
V rotate(V v) {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return __builtin_shufflevector(v, v, ((I + STEP) % LANES_OF<V>)...);
    }
    (std::make_index_sequence<LANES_OF<V>>{});
}

// v with lanes 2p and 2p + 1 swapped.
template <class V>
V swap_pairs(V v) {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return __builtin_shufflevector(v, v, (I ^ 1)...);
    }
    (std::make_index_sequence<LANES_OF<V>>{});
}

// The largest lane of v, by halving: log2 of the lane count shuffles, no store.
template <class V, int STEP = LANES_OF<V> / 2>
Lane<V> largest_lane(V v) {
    if constexpr (STEP == 0) {
        return v[0];
    } else {
        return largest_lane<V, STEP / 2>(max(v, rotate<STEP>(v)));
    }
}

// The bitwise OR of all lanes of v, by halving like largest_lane.
template <class V, int STEP = LANES_OF<V> / 2>
Lane<V> or_of_lanes(V v) {
    if constexpr (STEP == 0) {
        return v[0];
    } else {
        return or_of_lanes<V, STEP / 2>(v | rotate<STEP>(v));
    }
}

// v as 64-bit words: a word is zero exactly when the lanes it holds are, whatever the byte order,
// and takes fewer halvings to fold than narrow lanes.
template <class V>
auto as_words(V v) {
    static_assert(sizeof(V) % 8 == 0, "whole 64-bit words");
    return (Vector<std::uint64_t, sizeof(V) / 8>)v;
}

// Whether any lane of v is not zero.
template <class V>
bool any(V v) {
    return or_of_lanes(as_words(v)) != 0;
}

// Bit i set for every lane i of mask that is not zero. REQUIRES: no more lanes than a lane has
// bits (16 lanes of 16 bits, 8 of 32, ...). The lanes' bits are gathered into a 64-bit word, and
// then the lane-sized parts of the word, which hold disjoint bits and so give the same union in
// any byte order.
template <class V>
std::uint64_t lane_bits(V mask) {
    using Word = std::make_unsigned_t<Lane<V>>;
    using U = UnsignedOf<V>;
    static_assert(LANES_OF<V> <= 8 * static_cast<int>(sizeof(Word)), "a bit for every lane");
    const U weights = splat<U>(1) << (U)iota<V>();
    std::uint64_t word = or_of_lanes(as_words((U)(mask != 0) & weights));
    for (int part = 8 * sizeof(Word); part < 64; part *= 2) word |= word >> part;
    return word & static_cast<Word>(-1);
}

// A tag that carries a compile-time int, for with_constant.
template <int N>
struct Constant {
    static constexpr int value = N;
};

// Calls f(Constant<value>()) for value in [FIRST, LAST] (a smaller value calls it with FIRST, a
// larger one with LAST): turns a value known only at run time into a template argument, so that
// loops over it unroll and vectors indexed by it stay in registers.
template <int FIRST, int LAST, class F>
decltype(auto) with_constant(int value, F&& f) {
    if constexpr (FIRST >= LAST) {
        return f(Constant<LAST>());
    } else {
        if (value <= FIRST) return f(Constant<FIRST>());
        return with_constant<FIRST + 1, LAST>(value, static_cast<F&&>(f));
    }
}

// Calls f(Constant<I>()) for I = FIRST, FIRST + 1, ..., LAST - 1, in order: a loop unrolled
// with a compile-time index, so that vectors indexed by it stay in registers.
template <int FIRST, int LAST, class F>
void for_each_constant(F&& f) {
    [&]<int... I>(std::integer_sequence<int, I...>) {
        (f(Constant<FIRST + I>()), ...);
    }
    (std::make_integer_sequence<int, (LAST > FIRST ? LAST - FIRST : 0)>{});
}

}  // namespace KERNEL_TARGET::simd
