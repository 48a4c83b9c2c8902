// The closure kernels called directly, on every path this processor runs and on the plain loop:
// on the corners the closure solver builds, each leaves exactly the matrix the plain triple loop
// leaves, and nothing outside the corner changes. Sizes are chosen around the tile side (64), the
// strip widths (8 and 16) and the vector widths (4 and 8), and the fit graphs cover the corners of
// 1 to 4 Blocks, which are built and closed in registers.
#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "closure_kernels.h"
#include "closure_solver.h"
#include "plain_closure.h"
#include "runnable_paths.h"
#include "tower_oracle.h"

namespace {

// Outside the corner: positive, so a path that read it would also change the corner.
constexpr std::int32_t UNTOUCHED = 123456789;

std::vector<ClosurePath> runnable_paths() {
    return runnable_paths(CLOSURE_PATHS, "closure");
}

// A way to close a corner of side n: each path's tiled closure, and the plain loop.
struct Closer {
    std::string name;
    void (*close)(std::int32_t* m, std::int32_t n);
};

std::vector<Closer> runnable_closers() {
    std::vector<Closer> closers = {{"plain", close_plain}};
    for (const ClosurePath& path : runnable_paths()) {
        closers.push_back({std::string(path.name) + " tiled", path.close_tiled});
    }
    return closers;
}

// A matrix that holds UNTOUCHED everywhere but in its n x n corner, which holds from's.
std::vector<std::int32_t> corner_of(const std::int32_t* from, std::int32_t n) {
    std::vector<std::int32_t> m(MAX_NODES * MAX_NODES, UNTOUCHED);
    for (std::int32_t r = 0; r < n; ++r) {
        for (std::int32_t q = 0; q < n; ++q) m[r * MAX_NODES + q] = from[r * MAX_NODES + q];
    }
    return m;
}

// Empty when m's corner equals expected's and every other entry is UNTOUCHED; else the first
// entry that differs.
std::string first_difference(const std::vector<std::int32_t>& m, const std::int32_t* expected,
                             std::int32_t n) {
    for (std::int32_t r = 0; r < MAX_NODES; ++r) {
        for (std::int32_t q = 0; q < MAX_NODES; ++q) {
            const bool inside = r < n && q < n;
            const std::int32_t want = inside ? expected[r * MAX_NODES + q] : UNTOUCHED;
            if (m[r * MAX_NODES + q] != want) {
                return "entry (" + std::to_string(r) + ", " + std::to_string(q) + ") is " +
                       std::to_string(m[r * MAX_NODES + q]) + ", not " + std::to_string(want);
            }
        }
    }
    return "";
}

struct Corner {
    const char* label;
    int blocks;
    std::int32_t max_dim;
    std::int32_t side;  // 0: the whole corner of the case, 3 * blocks + 2
};

// Runs every path on the corner of row's case (random blocks from rng) and checks each against the
// plain loop.
void expect_plain_matrix(const Corner& row, std::mt19937& rng) {
    const std::int32_t whole = plain_fill(random_blocks(rng, row.blocks, row.max_dim));
    // The terminals' self-entries of a defined case lie in [NO_EDGE, 0], whatever earlier tests
    // left in the plain matrix.
    for (const std::int32_t terminal : {whole - 2, whole - 1}) {
        plain_weights()[terminal * (MAX_NODES + 1)] = 0;
    }
    const std::int32_t n = row.side ? row.side : whole;
    const std::vector<std::int32_t> before = corner_of(plain_weights(), n);
    plain_close(n);
    for (const Closer& closer : runnable_closers()) {
        std::vector<std::int32_t> m = before;
        closer.close(m.data(), n);
        EXPECT_EQ(first_difference(m, plain_weights(), n), "") << row.label << ", " << closer.name;
    }
}

TEST(ClosureKernel, EveryPathLeavesThePlainLoopsMatrix) {
    const Corner rows[] = {
        {"1 block", 1, 1000, 0},
        {"2 blocks: one whole vector", 2, 1000, 0},
        {"5 blocks, ties: two vectors and a lane", 5, 4, 0},
        {"a corner of 1", 1, 1000, 1},
        {"a corner of 16 nodes: two whole vectors", 6, 1000, 16},
        {"16 blocks: rows of 7 vectors", 16, 1000, 0},
        {"one tile exactly", 22, 4, 64},
        {"63 blocks, ties: three tiles less one node", 63, 4, 0},
        {"64 blocks: three tiles and 2 nodes", 64, 1000, 0},
        {"65 blocks: three tiles and 5 nodes", 65, 1000, 0},
        {"two tiles exactly", 43, 1000, 128},
        {"two tiles and a node", 43, 4, 129},
        {"200 blocks, ties", 200, 4, 0},
    };
    std::mt19937 rng(5);
    for (const Corner& row : rows) expect_plain_matrix(row, rng);
}

TEST(ClosureKernel, EveryPathLeavesThePlainLoopsMatrixAtCapacity) {
    std::mt19937 rng(8);
    expect_plain_matrix({"at capacity", CLOSURE_MAX_BLOCKS, 1000, 0}, rng);
}

// A matrix that holds UNTOUCHED everywhere but in the self-entries of the terminals of a corner
// of side n, which hold top and ground; the same self-entries in plain_weights().
std::vector<std::int32_t> terminals_only(std::int32_t n, std::int32_t top, std::int32_t ground) {
    std::vector<std::int32_t> m(MAX_NODES * MAX_NODES, UNTOUCHED);
    m[(n - 2) * (MAX_NODES + 1)] = plain_weights()[(n - 2) * (MAX_NODES + 1)] = top;
    m[(n - 1) * (MAX_NODES + 1)] = plain_weights()[(n - 1) * (MAX_NODES + 1)] = ground;
    return m;
}

struct Graph {
    const char* label;
    int blocks;
    std::int32_t max_dim;
    std::int32_t self_top;     // what the top terminal's self-entry holds before the fill
    std::int32_t self_ground;  // the same for the ground terminal
};

TEST(ClosureKernel, TheFillWritesTheWholeCornerAndEveryPathClosesIt) {
    // The self-entries are never positive after cases with positive dimensions and towers lower
    // than -NO_EDGE, and the fill must keep them.
    const Graph rows[] = {
        {"1 block: 5 nodes", 1, 1000, 0, 0},
        {"2 blocks: 8 nodes", 2, 1000, -3, 0},
        {"3 blocks: 11 nodes", 3, 100000, 0, -12},
        {"3 blocks, ties", 3, 3, NO_EDGE, 0},
        {"4 blocks: 14 nodes", 4, 1000, -1, -1},
        {"4 blocks, ties", 4, 4, 0, NO_EDGE},
        {"5 blocks: 17 nodes", 5, 1000, 0, 0},
        {"22 blocks, ties: 68 nodes in two tiles", 22, 5, -2, 0},
    };
    std::mt19937 rng(9);
    for (const Graph& row : rows) {
        const std::vector<Block> blocks = random_blocks(rng, row.blocks, row.max_dim);
        const PlainOrientations o = plain_orientations(blocks);
        const std::int32_t k = static_cast<std::int32_t>(o.lo.size());
        const std::vector<std::int32_t> before =
            terminals_only(k + 2, row.self_top, row.self_ground);
        plain_fill(blocks);
        for (const ClosurePath& path : runnable_paths()) {
            std::vector<std::int32_t> filled = before;
            path.fill_fit_graph(filled.data(), o.lo.data(), o.hi.data(), o.height.data(), k);
            EXPECT_EQ(first_difference(filled, plain_weights(), k + 2), "")
                << row.label << ", " << path.name << " fill";
        }
        plain_close(k + 2);
        for (const ClosurePath& path : runnable_paths()) {
            std::vector<std::int32_t> m = before;
            path.fill_fit_graph(m.data(), o.lo.data(), o.hi.data(), o.height.data(), k);
            path.close_tiled(m.data(), k + 2);
            EXPECT_EQ(first_difference(m, plain_weights(), k + 2), "")
                << row.label << ", " << path.name << " tiled";
        }
    }
}

TEST(ClosureKernel, TheSolverLeavesThePlainLoopsMatrix) {
    // Cases of several sizes in turn, so that each meets the matrix as a larger or smaller one
    // left it; the two terminals' self-entries enter both closures with the value the solver's
    // holds. A case at capacity goes first: after it no diagonal entry exceeds 0, whatever earlier
    // tests with undefined inputs left in the matrix.
    const Corner rows[] = {
        {"3 blocks after a larger case", 3, 1000, 0},
        {"70 blocks, ties, after a smaller case", 70, 4, 0},
        {"1 block", 1, 1000, 0},
        {"30 blocks", 30, 1000, 0},
        {"4 blocks, ties, after a larger case", 4, 3, 0},
        {"2 blocks", 2, 1000, 0},
    };
    std::mt19937 rng(6);
    solve_closure(CLOSURE_MAX_BLOCKS, random_blocks(rng, CLOSURE_MAX_BLOCKS, 1000).data());
    for (const Corner& row : rows) {
        const std::vector<Block> blocks = random_blocks(rng, row.blocks, row.max_dim);
        const std::int32_t n = plain_fill(blocks);
        for (const std::int32_t terminal : {n - 2, n - 1}) {
            const std::int32_t self = terminal * (MAX_NODES + 1);
            plain_weights()[self] = closure_weights()[self];
        }
        plain_close(n);
        const std::int32_t height = solve_closure(row.blocks, blocks.data());
        EXPECT_EQ(height, plain_weights()[(n - 2) * MAX_NODES + n - 1]) << row.label;
        EXPECT_EQ(first_difference(corner_of(closure_weights(), n), plain_weights(), n), "")
            << row.label;
    }
}

TEST(ClosureKernel, StaysInTheCornerForAnyEntries) {
    // Entries from the whole 32-bit range: the plain loop must give exactly the plain reading's
    // matrix; the tiled paths give some matrix, but their sums must wrap without undefined
    // behaviour (the sanitizer build checks it) and nothing outside the corner may change.
    std::mt19937 rng(7);
    std::uniform_int_distribution<std::int32_t> any(INT32_MIN, INT32_MAX);
    for (const std::int32_t n : {1, 2, 11, 70, 93}) {
        std::vector<std::int32_t> before(MAX_NODES * MAX_NODES, UNTOUCHED);
        for (std::int32_t r = 0; r < n; ++r) {
            for (std::int32_t q = 0; q < n; ++q) {
                before[r * MAX_NODES + q] = plain_weights()[r * MAX_NODES + q] = any(rng);
            }
        }
        plain_close(n);
        std::vector<std::int32_t> plain = before;
        close_plain(plain.data(), n);
        EXPECT_EQ(first_difference(plain, plain_weights(), n), "") << "plain, n = " << n;
        for (const ClosurePath& path : runnable_paths()) {
            std::vector<std::int32_t> m = before;
            path.close_tiled(m.data(), n);
            // Against itself: only the entries outside the corner are checked.
            EXPECT_EQ(first_difference(m, m.data(), n), "") << path.name << ", n = " << n;
        }
    }
}

TEST(ClosureKernel, StaysInTheCornerForAnyDimensions) {
    // As above, for fit graphs of Orientations with sides and heights from the whole 32-bit range.
    std::mt19937 rng(10);
    std::uniform_int_distribution<std::int32_t> any(INT32_MIN, INT32_MAX);
    for (int blocks = 1; blocks <= 5; ++blocks) {
        std::vector<Block> dims(blocks);
        for (Block& b : dims) b = {any(rng), any(rng), any(rng)};
        dims[0] = {INT32_MIN, INT32_MAX, INT32_MAX};
        const PlainOrientations o = plain_orientations(dims);
        const std::int32_t k = static_cast<std::int32_t>(o.lo.size());
        const std::int32_t top = any(rng);
        const std::int32_t ground = any(rng);
        for (const ClosurePath& path : runnable_paths()) {
            std::vector<std::int32_t> m = terminals_only(k + 2, top, ground);
            path.fill_fit_graph(m.data(), o.lo.data(), o.hi.data(), o.height.data(), k);
            path.close_tiled(m.data(), k + 2);
            EXPECT_EQ(first_difference(m, m.data(), k + 2), "") << path.name << ", " << blocks;
        }
    }
}

}  // namespace
