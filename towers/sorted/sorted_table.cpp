// The stacking-table fill in generic vectors, one source built once per kernel target: a block of
// BLOCK_ROWS consecutive rows at a time, one row per lane of VECTORS vectors. The table's entries
// are 32-bit lanes, sums wrapping as the plain fill's, or for the tall cases 64-bit ones, with the
// sides and heights widened as they are loaded; nothing else differs.
//
// For the row in each lane it folds every earlier row j into best with the tests of the plain
// rule, a[j] > a[i] and b[j] > b[i], made into a lane mask of all ones or all zeros; AND with the
// mask turns the entry of a j that fails into 0, and a signed max folds it into best. That equals
// the plain "if both tests hold and entry j > best, best = entry j" for every input, because best
// starts at 0 and only grows, so an entry counted as 0 never changes it. The j fall into three
// ranges:
// - before the group of the block's first row (the first row with its a): since the columns are
//   sorted by descending a, a[j] is larger than the a of every row of the block, so the a test
//   always holds and is left out;
// - the rest of that group, before the block: the a test decides; when the whole block lies in
//   the group it fails in every lane, and the range is skipped;
// - the rows of the block, in order: row r is complete once the rows before it are folded in, so
//   its entry is then taken from its lane (a shuffle with a constant lane index: the rows are
//   unrolled) and folded into the lanes after it (the a test fails for r itself and the lanes
//   before it). Two neighbouring rows with equal a never rest on each other, so when every pair
//   of lanes 2p, 2p + 1 of the block shares its a, each pair takes both entries from one sum and
//   shares its a test: the solver's lists consist of such pairs, which halves the chain of steps
//   that wait on one another.
// The first block holds the first rows, 1 to BLOCK_ROWS of them, in its last lanes, so that every
// block after it is whole. The lanes before them hold rows of height 0 (with the a of row 0, so
// that the block stays sorted): their entries are 0, which changes no best, and they are never
// stored. Nothing outside 0..k-1 is read or written.
#include "simd.h"
#include "sorted_kernels.h"

namespace KERNEL_TARGET {
namespace {

// The vectors of a block. The loop over the rows before the block keeps b and best of each vector
// in registers, beside the broadcast b and entry of row j and a mask: two registers per vector
// and a few to spare (3 vectors on x86-64, 7 on aarch64).
constexpr int VECTORS = (simd::VECTOR_REGISTERS - 4) / 4;

// The rows of a block in lanes L.
template <class L>
inline constexpr std::int32_t BLOCK_ROWS = simd::LANES_OF<L>* VECTORS;

template <class L>
struct RowBlock {
    L a[VECTORS];
    L b[VECTORS];
    L h[VECTORS];
    L best[VECTORS];  // per row, the largest entry found so far that it can rest on, or 0
};

// The lanes of L's width from the 32-bit values at from, widened where L's lanes are wider.
template <class L>
L load_widened(const std::int32_t* from) {
    if constexpr (sizeof(simd::Lane<L>) == sizeof(std::int32_t)) {
        return simd::load<L>(from);
    } else {
        using Narrow = simd::Vector<std::int32_t, simd::LANES_OF<L>>;
        return __builtin_convertvector(simd::load<Narrow>(from), L);
    }
}

// Folds rows [0, end), whose a exceeds that of every row of the block, into it.
template <class L>
void fold_larger_a(RowBlock<L>& rows, const std::int32_t* b, const simd::Lane<L>* table,
                   std::int32_t end) {
    // Copies that stay in registers through the loop.
    L side[VECTORS];
    L best[VECTORS];
    simd::for_each_constant<0, VECTORS>([&](auto v) {
        side[v.value] = rows.b[v.value];
        best[v.value] = rows.best[v.value];
    });
    for (std::int32_t j = 0; j < end; ++j) {
        const L b_j = simd::splat<L>(b[j]);
        const L entry = simd::splat<L>(table[j]);
        simd::for_each_constant<0, VECTORS>([&](auto v) {
            best[v.value] = simd::max(best[v.value], simd::masked(b_j > side[v.value], entry));
        });
    }
    simd::for_each_constant<0, VECTORS>([&](auto v) { rows.best[v.value] = best[v.value]; });
}

// Folds rows [begin, end) into the block, with both tests.
template <class L>
void fold_rows(RowBlock<L>& rows, const std::int32_t* a, const std::int32_t* b,
               const simd::Lane<L>* table, std::int32_t begin, std::int32_t end) {
    for (std::int32_t j = begin; j < end; ++j) {
        const L a_j = simd::splat<L>(a[j]);
        const L b_j = simd::splat<L>(b[j]);
        const L entry = simd::splat<L>(table[j]);
        simd::for_each_constant<0, VECTORS>([&](auto v) {
            const auto fits = (a_j > rows.a[v.value]) & (b_j > rows.b[v.value]);
            rows.best[v.value] = simd::max(rows.best[v.value], simd::masked(fits, entry));
        });
    }
}

// Folds row ROW of the block (and, when PAIRED, row ROW + 1, which has the same a) into the rows
// after it. REQUIRES: every row before ROW folded in.
template <bool PAIRED, int ROW, class L>
void fold_own_row(RowBlock<L>& rows) {
    constexpr int V = ROW / simd::LANES_OF<L>;
    constexpr int LANE = ROW % simd::LANES_OF<L>;
    const L entries = simd::wrapping_add(rows.best[V], rows.h[V]);
    const L a = simd::broadcast_lane<LANE>(rows.a[V]);
    const L b = simd::broadcast_lane<LANE>(rows.b[V]);
    const L entry = simd::broadcast_lane<LANE>(entries);
    simd::for_each_constant<V, VECTORS>([&](auto u) {
        constexpr int U = decltype(u)::value;
        const auto smaller_a = a > rows.a[U];
        L fold = simd::masked(b > rows.b[U], entry);
        if constexpr (PAIRED) {
            const L next_b = simd::broadcast_lane<LANE + 1>(rows.b[V]);
            const L next_entry = simd::broadcast_lane<LANE + 1>(entries);
            fold = simd::max(fold, simd::masked(next_b > rows.b[U], next_entry));
        }
        // A mask of 0 keeps best, which is never negative, as it is.
        rows.best[U] = simd::max(rows.best[U], simd::masked(smaller_a, fold));
    });
}

template <bool PAIRED, class L>
[[gnu::always_inline]] inline void fold_own_rows(RowBlock<L>& rows) {
    constexpr int STEP = PAIRED ? 2 : 1;
    simd::for_each_constant<0, BLOCK_ROWS<L> / STEP>(
        [&](auto r) { fold_own_row<PAIRED, decltype(r)::value * STEP>(rows); });
}

// Blocks whose rows do not come in pairs, apart, so that the common case shares no code with them
// that the compiler might compute before the choice.
template <class L>
[[gnu::noinline]] void fold_unpaired_rows(RowBlock<L>& rows) {
    fold_own_rows<false>(rows);
}

template <class L>
[[gnu::noinline]] void fold_paired_rows(RowBlock<L>& rows) {
    fold_own_rows<true>(rows);
}

template <class L>
[[gnu::always_inline]] inline void fold_block_rows(RowBlock<L>& rows) {
    L unpaired = {};
    simd::for_each_constant<0, VECTORS>(
        [&](auto v) { unpaired |= rows.a[v.value] != simd::swap_pairs(rows.a[v.value]); });
    if (simd::any(unpaired)) {
        fold_unpaired_rows(rows);
    } else {
        fold_paired_rows(rows);
    }
}

template <class L>
L entries_of(const RowBlock<L>& rows, int v) {
    return simd::wrapping_add(rows.best[v], rows.h[v]);
}

// The rows [first, first + BLOCK_ROWS).
template <class L>
RowBlock<L> whole_block(const std::int32_t* a, const std::int32_t* b, const std::int32_t* h,
                        std::int32_t first) {
    RowBlock<L> rows;
    simd::for_each_constant<0, VECTORS>([&](auto v) {
        const std::int32_t at = first + simd::LANES_OF<L> * v.value;
        rows.a[v.value] = load_widened<L>(a + at);
        rows.b[v.value] = load_widened<L>(b + at);
        rows.h[v.value] = load_widened<L>(h + at);
        rows.best[v.value] = L{};
    });
    return rows;
}

// Fills and stores the first block: rows [0, lead) in its last lead lanes. Returns the largest
// of their entries in some lane, the smallest value in the others.
template <class L>
L fill_lead_block(const std::int32_t* a, const std::int32_t* b, const std::int32_t* h,
                  std::int32_t lead, simd::Lane<L>* table) {
    constexpr std::int32_t ROWS = BLOCK_ROWS<L>;
    const std::int32_t pad = ROWS - lead;
    std::int32_t column_a[ROWS];
    std::int32_t column_b[ROWS];
    std::int32_t column_h[ROWS];
    for (std::int32_t i = 0; i < ROWS; ++i) {
        const bool padding = i < pad;
        column_a[i] = a[padding ? 0 : i - pad];
        column_b[i] = padding ? 0 : b[i - pad];
        column_h[i] = padding ? 0 : h[i - pad];
    }
    RowBlock<L> rows = whole_block<L>(column_a, column_b, column_h, 0);
    fold_block_rows(rows);
    constexpr int LANES = simd::LANES_OF<L>;
    simd::Lane<L> entries[ROWS];
    L tallest = simd::splat<L>(simd::LOWEST);
    simd::for_each_constant<0, VECTORS>([&](auto v) {
        const L row = simd::iota<L>() + LANES * v.value;
        const L entry = entries_of(rows, v.value);
        tallest = simd::max(tallest, row < pad ? simd::splat<L>(simd::LOWEST) : entry);
        simd::store(entries + LANES * v.value, entry);
    });
    for (std::int32_t i = 0; i < lead; ++i) table[i] = entries[pad + i];
    return tallest;
}

// fill_table and fill_tall_table, in lanes L.
template <class L>
simd::Lane<L> fill_in_lanes(const std::int32_t* a, const std::int32_t* b, const std::int32_t* h,
                            std::int32_t k, simd::Lane<L>* table) {
    constexpr std::int32_t ROWS = BLOCK_ROWS<L>;
    constexpr int LANES = simd::LANES_OF<L>;
    if (k <= 0) return simd::LOWEST;
    const std::int32_t lead = k - (k - 1) / ROWS * ROWS;
    L tallest = fill_lead_block<L>(a, b, h, lead, table);
    std::int32_t group = 0;  // the first row whose a equals that of the block's first row
    for (std::int32_t first = lead; first < k; first += ROWS) {
        RowBlock<L> rows = whole_block<L>(a, b, h, first);
        if (a[first - 1] != a[first]) {
            group = first;
        } else {
            while (a[group] != a[first]) ++group;
        }
        fold_larger_a(rows, b, table, group);
        if (a[first + ROWS - 1] != a[first]) fold_rows(rows, a, b, table, group, first);
        fold_block_rows(rows);
        simd::for_each_constant<0, VECTORS>([&](auto v) {
            const L entry = entries_of(rows, v.value);
            tallest = simd::max(tallest, entry);
            simd::store(table + first + LANES * v.value, entry);
        });
    }
    return simd::largest_lane(tallest);
}

}  // namespace

std::int32_t fill_table(const std::int32_t* a, const std::int32_t* b, const std::int32_t* h,
                        std::int32_t k, std::int32_t* table) {
    return fill_in_lanes<simd::Vector<std::int32_t>>(a, b, h, k, table);
}

std::int64_t fill_tall_table(const std::int32_t* a, const std::int32_t* b, const std::int32_t* h,
                             std::int32_t k, std::int64_t* table) {
    return fill_in_lanes<simd::Vector<std::int64_t>>(a, b, h, k, table);
}

}  // namespace KERNEL_TARGET
