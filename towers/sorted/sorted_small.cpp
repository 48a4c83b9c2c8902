// Cases of 1 to SORTED_SMALL_MAX_BLOCKS Blocks, from the Blocks to the tallest tower in registers,
// in generic vectors: one source, built once per kernel target.
//
// Every dimension d of a Block is the a of two Placements, (d, first, second) and
// (d, second, first), first and second being the Block's other two dimensions in the Block's
// order; sorting the n = 3 * count dimensions therefore sorts the 2n Placements.
//
// Sort. A dimension's key is a signed 64-bit value: d in its upper half and the dimension's index
// in its lower half. Keys thus order as their d, and no two are equal. A fixed sorting network
// (Batcher's merge exchange, whose exchanges depend on n only) puts the n keys in descending order
// in scalar registers, with no branch on the data. Keys with equal d end in some order; the table
// does not depend on it.
//
// Rows. Sorted key t gives rows 2t and 2t + 1 of the table, a pair: a is d for both, b is the
// dimension's first and second other dimension, and h is b with the two rows swapped. The other
// dimensions of every dimension are first laid out side by side (a constant shuffle of each
// Block), so that the key's index, the one index known only at run time, reads both with one
// 64-bit load instead of a shuffle by a run-time index. The rows are held four to a vector.
//
// Table. The pairs are folded in sorted order: once every pair before it is folded in, a pair's
// entries are complete, since every row it can rest on has a larger a and lies before it. Its
// entries are then taken from their lanes (shuffles with constant lane indices: the pairs are
// unrolled) and folded into the rows after it with the tests of the plain rule, a > a[i] and
// b > b[i], made into lane masks: AND with the mask turns an entry that fails into 0, and a signed
// max folds it into best. That equals the plain "if both tests hold and entry > best, best =
// entry" for every input, because best starts at 0 and only grows, so an entry counted as 0 never
// changes it. When no two dimensions are equal, the rows with a smaller a are exactly the rows
// after the pair, so the a test becomes a fixed lane mask in the pair's own vector and no mask at
// all in the vectors after it. Vector sums wrap modulo 2^32 like the plain loop's unsigned sums.
#include <cstring>

#include "simd.h"
#include "sorted_kernels.h"

namespace KERNEL_TARGET {
namespace {

// Every step of the table waits on a broadcast of one lane of the pair before it, which costs
// several cycles across the halves of a vector wider than 16 bytes and one within 16 bytes.
using Rows = simd::Vector<std::int32_t, 4>;
constexpr int LANES = simd::LANES_OF<Rows>;

// Calls exchange(i, j) for every exchange of Batcher's merge exchange network for n keys, in
// order (Knuth, The Art of Computer Programming, Vol. 3, 5.2.2, Algorithm M); an exchange puts
// the larger key at i < j. REQUIRES: 2 <= n.
template <class Exchange>
constexpr void merge_exchange(int n, Exchange&& exchange) {
    int t = 1;
    while ((1 << t) < n) ++t;
    for (int p = 1 << (t - 1); p > 0; p /= 2) {
        int q = 1 << (t - 1);
        int r = 0;
        int d = p;
        for (;;) {
            for (int i = 0; i + d < n; ++i) {
                if ((i & p) == r) exchange(i, i + d);
            }
            if (q == p) break;
            d = q - p;
            q /= 2;
            r = p;
        }
    }
}

struct Exchange {
    int larger;   // where the larger key goes
    int smaller;  // where the smaller key goes
};

constexpr int exchange_count(int n) {
    int count = 0;
    merge_exchange(n, [&](int, int) { ++count; });
    return count;
}

template <int N>
struct Network {
    Exchange exchanges[exchange_count(N)];
};

template <int N>
constexpr Network<N> merge_exchange_network() {
    Network<N> network{};
    int at = 0;
    merge_exchange(N, [&](int i, int j) { network.exchanges[at++] = {i, j}; });
    return network;
}

template <int N>
constexpr Network<N> NETWORK = merge_exchange_network<N>();

// The smaller by a conditional move and the larger by XOR: a swap of both may become a branch,
// which the data would mispredict.
void exchange(std::int64_t& larger, std::int64_t& smaller) {
    const std::int64_t low = larger < smaller ? larger : smaller;
    larger ^= smaller ^ low;
    smaller = low;
}

// Dimension I of the Blocks: x, y, z of Block 0, then of Block 1, ...
template <int I>
std::int32_t dimension(const Block* blocks) {
    const Block& block = blocks[I / 3];
    return I % 3 == 0 ? block.x : I % 3 == 1 ? block.y : block.z;
}

using Four = simd::Vector<std::int32_t, 4>;

// Lane X_LANE<COUNT, B> of block_lanes<COUNT, B>(blocks) holds Block B's x, the next two lanes its
// y and z: four dimensions read at once, from Block B on, or, for the last Block, from the z
// before it, so that nothing past the Blocks is read. A single Block is read one dimension at a
// time.
template <int COUNT, int B>
constexpr int X_LANE = (B + 1 == COUNT && COUNT > 1) ? 1 : 0;

template <int COUNT, int B>
Four block_lanes(const Block* blocks) {
    static_assert(sizeof(Block) == 3 * sizeof(std::int32_t), "the Blocks lie end to end");
    if constexpr (COUNT == 1) {
        return Four{blocks[0].x, blocks[0].y, blocks[0].z, 0};
    } else {
        const auto* bytes = reinterpret_cast<const unsigned char*>(blocks);
        return simd::load<Four>(bytes + sizeof(Block) * B -
                                sizeof(std::int32_t) * X_LANE<COUNT, B>);
    }
}

// The pairs of rows in sorted order: pair t is (a[t], b0, b1) and (a[t], b1, b0), where b[t] is
// the memory image of the two 32-bit values b0 and b1.
template <int N>
struct Pairs {
    std::int32_t a[N];
    std::uint64_t b[N];
};

template <int N>
[[gnu::always_inline]] inline Pairs<N> sorted_pairs(const Block* blocks) {
    // Dimension i's first and second other dimension, in its Block's order, are the b of its two
    // rows: lanes 2i and 2i + 1 of others, stored Block by Block.
    constexpr int COUNT = N / 3;
    std::int32_t others[2 * N + 2];
    simd::for_each_constant<0, COUNT>([&](auto b) {
        constexpr int B = decltype(b)::value;
        constexpr int X = X_LANE<COUNT, B>;
        const Four xyz = block_lanes<COUNT, B>(blocks);
        simd::store(others + 6 * B, __builtin_shufflevector(xyz, xyz, X + 1, X + 2, X, X + 2));
        simd::store(others + 6 * B + 4, __builtin_shufflevector(xyz, xyz, X, X + 1, X, X));
    });
    std::int64_t keys[N];
    simd::for_each_constant<0, N>([&](auto i) {
        constexpr int I = decltype(i)::value;
        // d * 2^32 + I orders as d, and I < 2^32 stays out of d's half.
        keys[I] = std::int64_t{dimension<I>(blocks)} * (std::int64_t{1} << 32) + I;
    });
    simd::for_each_constant<0, exchange_count(N)>([&](auto e) {
        constexpr Exchange EXCHANGE = NETWORK<N>.exchanges[decltype(e)::value];
        exchange(keys[EXCHANGE.larger], keys[EXCHANGE.smaller]);
    });
    Pairs<N> pairs;
    simd::for_each_constant<0, N>([&](auto t) {
        pairs.a[t.value] = static_cast<std::int32_t>(keys[t.value] >> 32);
        const auto index = static_cast<std::uint32_t>(keys[t.value]);
        std::memcpy(&pairs.b[t.value], others + 2 * index, sizeof pairs.b[t.value]);
    });
    return pairs;
}

// The 2N rows of the table, LANES to a vector; lanes past the last row hold rows of 0, from which
// nothing is folded and whose entries are not read.
template <int N>
struct Table {
    static constexpr int K = 2 * N;
    static constexpr int X = (K + LANES - 1) / LANES;
    Rows a[X];  // filled only when pairs may share their a (EQUAL_A)
    Rows b[X];
    Rows h[X];
    Rows best[X];  // per row, the largest entry found so far that it can rest on, or 0
};

// Fills vector X of the rows: pairs 2X and 2X + 1.
template <bool WITH_A, int N, int X>
void fill_rows(Table<N>& rows, const Pairs<N>& pairs) {
    using Images = simd::Vector<std::uint64_t, LANES / 2>;
    constexpr int T = 2 * X;
    const std::uint64_t second_b = T + 1 < N ? pairs.b[T + 1] : 0;
    rows.b[X] = (Rows)Images{pairs.b[T], second_b};
    rows.h[X] = simd::swap_pairs(rows.b[X]);
    rows.best[X] = Rows{};
    if constexpr (WITH_A) {
        const std::int32_t second_a = T + 1 < N ? pairs.a[T + 1] : 0;
        rows.a[X] = Rows{pairs.a[T], pairs.a[T], second_a, second_a};
    }
}

// The rows of vector V that the rows of pair T may rest on as far as a goes: without EQUAL_A, no
// two pairs have the same a, so the rows with a smaller a than the pair's are exactly those after
// it.
template <bool EQUAL_A, int N, int T, int V>
Rows smaller_a(const Table<N>& rows, std::int32_t a) {
    if constexpr (EQUAL_A) {
        return simd::splat<Rows>(a) > rows.a[V];
    } else if constexpr (V == 2 * T / LANES) {
        return simd::iota<Rows>() > 2 * T % LANES + 1;
    } else {
        return simd::splat<Rows>(-1);
    }
}

// Folds pair T into the rows after it.
template <bool EQUAL_A, int N, int T>
void fold_pair(Table<N>& rows, const Pairs<N>& pairs) {
    constexpr int X = 2 * T / LANES;
    constexpr int LANE = 2 * T % LANES;
    // The first vector holding a row after the pair.
    constexpr int FROM = LANE + 2 < LANES && 2 * T + 2 < Table<N>::K ? X : X + 1;
    const Rows entries = simd::wrapping_add(rows.best[X], rows.h[X]);
    const Rows entry1 = simd::broadcast_lane<LANE>(entries);
    const Rows entry2 = simd::broadcast_lane<LANE + 1>(entries);
    const Rows b1 = simd::broadcast_lane<LANE>(rows.b[X]);
    const Rows b2 = simd::broadcast_lane<LANE + 1>(rows.b[X]);
    simd::for_each_constant<FROM, Table<N>::X>([&](auto v) {
        constexpr int V = decltype(v)::value;
        // The masks do not wait for the entries, which wait for the pairs before.
        const Rows below = smaller_a<EQUAL_A, N, T, V>(rows, pairs.a[T]);
        const Rows fits1 = below & (b1 > rows.b[V]);
        const Rows fits2 = below & (b2 > rows.b[V]);
        // A mask of 0 keeps best, which is never negative, as it is.
        rows.best[V] = simd::max(rows.best[V], simd::max(fits1 & entry1, fits2 & entry2));
    });
}

// The largest entry of the table.
template <int N>
[[gnu::always_inline]] inline std::int32_t tallest(const Table<N>& rows) {
    constexpr int LAST = Table<N>::X - 1;
    constexpr int LIVE = Table<N>::K - LANES * LAST;  // rows in the last vector
    Rows tallest = simd::splat<Rows>(simd::LOWEST);
    simd::for_each_constant<0, LAST>([&](auto x) {
        tallest = simd::max(tallest, simd::wrapping_add(rows.best[x.value], rows.h[x.value]));
    });
    const Rows last = simd::wrapping_add(rows.best[LAST], rows.h[LAST]);
    tallest =
        simd::max(tallest, simd::iota<Rows>() < LIVE ? last : simd::splat<Rows>(simd::LOWEST));
    return simd::largest_lane(tallest);
}

template <bool EQUAL_A, int N>
[[gnu::always_inline]] inline std::int32_t solve_pairs(const Pairs<N>& pairs) {
    Table<N> rows;
    simd::for_each_constant<0, Table<N>::X>(
        [&](auto x) { fill_rows<EQUAL_A, N, x.value>(rows, pairs); });
    simd::for_each_constant<0, N>([&](auto t) { fold_pair<EQUAL_A, N, t.value>(rows, pairs); });
    return tallest(rows);
}

// Cases with equal dimensions, sorted anew apart from the common case, so that the common case
// shares no code with them that the compiler might keep in memory or compute before the choice.
template <int N>
[[gnu::noinline]] std::int32_t solve_with_equal_a(const Block* blocks) {
    return solve_pairs<true>(sorted_pairs<N>(blocks));
}

template <int COUNT>
std::int32_t solve_blocks(const Block* blocks) {
    constexpr int N = 3 * COUNT;
    const Pairs<N> pairs = sorted_pairs<N>(blocks);
    bool equal_a = false;  // two pairs in a row with the same a
    for (int t = 0; t + 1 < N; ++t) equal_a |= pairs.a[t] == pairs.a[t + 1];
    if (equal_a) return solve_with_equal_a<N>(blocks);
    return solve_pairs<false>(pairs);
}

}  // namespace

std::int32_t solve_small(std::int32_t count, const Block* blocks) {
    return simd::with_constant<1, SORTED_SMALL_MAX_BLOCKS>(
        count, [blocks](auto c) { return solve_blocks<decltype(c)::value>(blocks); });
}

}  // namespace KERNEL_TARGET
