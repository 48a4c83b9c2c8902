// The stacking-table fill in generic vectors, one source built once per kernel target: a block of
// BLOCK_ROWS consecutive rows at a time, one row per lane of VECTORS vectors.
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

using Lanes = simd::Vector<std::int32_t>;
constexpr int LANES = simd::LANES_OF<Lanes>;
// The vectors of a block. The loop over the rows before the block keeps b and best of each vector
// in registers, beside the broadcast b and entry of row j and a mask: two registers per vector
// and a few to spare (3 vectors on x86-64, 7 on aarch64).
constexpr int VECTORS = (simd::VECTOR_REGISTERS - 4) / 4;
constexpr std::int32_t BLOCK_ROWS = LANES * VECTORS;

struct RowBlock {
    Lanes a[VECTORS];
    Lanes b[VECTORS];
    Lanes h[VECTORS];
    Lanes best[VECTORS];  // per row, the largest entry found so far that it can rest on, or 0
};

// Folds rows [0, end), whose a exceeds that of every row of the block, into it.
void fold_larger_a(RowBlock& rows, const std::int32_t* b, const std::int32_t* table,
                   std::int32_t end) {
    // Copies that stay in registers through the loop.
    Lanes side[VECTORS];
    Lanes best[VECTORS];
    simd::for_each_constant<0, VECTORS>([&](auto v) {
        side[v.value] = rows.b[v.value];
        best[v.value] = rows.best[v.value];
    });
    for (std::int32_t j = 0; j < end; ++j) {
        const Lanes b_j = simd::splat<Lanes>(b[j]);
        const Lanes entry = simd::splat<Lanes>(table[j]);
        simd::for_each_constant<0, VECTORS>([&](auto v) {
            best[v.value] = simd::max(best[v.value], (b_j > side[v.value]) & entry);
        });
    }
    simd::for_each_constant<0, VECTORS>([&](auto v) { rows.best[v.value] = best[v.value]; });
}

// Folds rows [begin, end) into the block, with both tests.
void fold_rows(RowBlock& rows, const std::int32_t* a, const std::int32_t* b,
               const std::int32_t* table, std::int32_t begin, std::int32_t end) {
    for (std::int32_t j = begin; j < end; ++j) {
        const Lanes a_j = simd::splat<Lanes>(a[j]);
        const Lanes b_j = simd::splat<Lanes>(b[j]);
        const Lanes entry = simd::splat<Lanes>(table[j]);
        simd::for_each_constant<0, VECTORS>([&](auto v) {
            const Lanes fits = (a_j > rows.a[v.value]) & (b_j > rows.b[v.value]);
            rows.best[v.value] = simd::max(rows.best[v.value], fits & entry);
        });
    }
}

// Folds row ROW of the block (and, when PAIRED, row ROW + 1, which has the same a) into the rows
// after it. REQUIRES: every row before ROW folded in.
template <bool PAIRED, int ROW>
void fold_own_row(RowBlock& rows) {
    constexpr int V = ROW / LANES;
    constexpr int LANE = ROW % LANES;
    const Lanes entries = simd::wrapping_add(rows.best[V], rows.h[V]);
    const Lanes a = simd::broadcast_lane<LANE>(rows.a[V]);
    const Lanes b = simd::broadcast_lane<LANE>(rows.b[V]);
    const Lanes entry = simd::broadcast_lane<LANE>(entries);
    simd::for_each_constant<V, VECTORS>([&](auto u) {
        constexpr int U = decltype(u)::value;
        const Lanes smaller_a = a > rows.a[U];
        Lanes fold = (b > rows.b[U]) & entry;
        if constexpr (PAIRED) {
            const Lanes next_b = simd::broadcast_lane<LANE + 1>(rows.b[V]);
            const Lanes next_entry = simd::broadcast_lane<LANE + 1>(entries);
            fold = simd::max(fold, (next_b > rows.b[U]) & next_entry);
        }
        // A mask of 0 keeps best, which is never negative, as it is.
        rows.best[U] = simd::max(rows.best[U], smaller_a & fold);
    });
}

template <bool PAIRED>
[[gnu::always_inline]] inline void fold_own_rows(RowBlock& rows) {
    constexpr int STEP = PAIRED ? 2 : 1;
    simd::for_each_constant<0, BLOCK_ROWS / STEP>(
        [&](auto r) { fold_own_row<PAIRED, decltype(r)::value * STEP>(rows); });
}

// Blocks whose rows do not come in pairs, apart, so that the common case shares no code with them
// that the compiler might compute before the choice.
[[gnu::noinline]] void fold_unpaired_rows(RowBlock& rows) {
    fold_own_rows<false>(rows);
}

[[gnu::always_inline]] inline void fold_block_rows(RowBlock& rows) {
    Lanes unpaired = {};
    simd::for_each_constant<0, VECTORS>(
        [&](auto v) { unpaired |= rows.a[v.value] != simd::swap_pairs(rows.a[v.value]); });
    if (simd::any(unpaired)) {
        fold_unpaired_rows(rows);
    } else {
        fold_own_rows<true>(rows);
    }
}

Lanes entries_of(const RowBlock& rows, int v) {
    return simd::wrapping_add(rows.best[v], rows.h[v]);
}

// The rows [first, first + BLOCK_ROWS).
RowBlock whole_block(const std::int32_t* a, const std::int32_t* b, const std::int32_t* h,
                     std::int32_t first) {
    RowBlock rows;
    simd::for_each_constant<0, VECTORS>([&](auto v) {
        const std::int32_t at = first + LANES * v.value;
        rows.a[v.value] = simd::load<Lanes>(a + at);
        rows.b[v.value] = simd::load<Lanes>(b + at);
        rows.h[v.value] = simd::load<Lanes>(h + at);
        rows.best[v.value] = Lanes{};
    });
    return rows;
}

// Fills and stores the first block: rows [0, lead) in its last lead lanes. Returns the largest
// of their entries in some lane, the smallest value in the others.
Lanes fill_lead_block(const std::int32_t* a, const std::int32_t* b, const std::int32_t* h,
                      std::int32_t lead, std::int32_t* table) {
    const std::int32_t pad = BLOCK_ROWS - lead;
    std::int32_t column_a[BLOCK_ROWS];
    std::int32_t column_b[BLOCK_ROWS];
    std::int32_t column_h[BLOCK_ROWS];
    for (std::int32_t i = 0; i < BLOCK_ROWS; ++i) {
        const bool padding = i < pad;
        column_a[i] = a[padding ? 0 : i - pad];
        column_b[i] = padding ? 0 : b[i - pad];
        column_h[i] = padding ? 0 : h[i - pad];
    }
    RowBlock rows = whole_block(column_a, column_b, column_h, 0);
    fold_block_rows(rows);
    std::int32_t entries[BLOCK_ROWS];
    Lanes tallest = simd::splat<Lanes>(simd::LOWEST);
    simd::for_each_constant<0, VECTORS>([&](auto v) {
        const Lanes row = simd::iota<Lanes>() + LANES * v.value;
        const Lanes entry = entries_of(rows, v.value);
        tallest = simd::max(tallest, row < pad ? simd::splat<Lanes>(simd::LOWEST) : entry);
        simd::store(entries + LANES * v.value, entry);
    });
    for (std::int32_t i = 0; i < lead; ++i) table[i] = entries[pad + i];
    return tallest;
}

}  // namespace

std::int32_t fill_table(const std::int32_t* a, const std::int32_t* b, const std::int32_t* h,
                        std::int32_t k, std::int32_t* table) {
    if (k <= 0) return simd::LOWEST;
    const std::int32_t lead = k - (k - 1) / BLOCK_ROWS * BLOCK_ROWS;
    Lanes tallest = fill_lead_block(a, b, h, lead, table);
    std::int32_t group = 0;  // the first row whose a equals that of the block's first row
    for (std::int32_t first = lead; first < k; first += BLOCK_ROWS) {
        RowBlock rows = whole_block(a, b, h, first);
        if (a[first - 1] != a[first]) {
            group = first;
        } else {
            while (a[group] != a[first]) ++group;
        }
        fold_larger_a(rows, b, table, group);
        if (a[first + BLOCK_ROWS - 1] != a[first]) fold_rows(rows, a, b, table, group, first);
        fold_block_rows(rows);
        simd::for_each_constant<0, VECTORS>([&](auto v) {
            const Lanes entry = entries_of(rows, v.value);
            tallest = simd::max(tallest, entry);
            simd::store(table + first + LANES * v.value, entry);
        });
    }
    return simd::largest_lane(tallest);
}

}  // namespace KERNEL_TARGET
