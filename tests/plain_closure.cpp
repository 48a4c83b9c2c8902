#include "plain_closure.h"

#include <algorithm>

#include "closure_solver.h"

namespace {

std::int32_t weight[MAX_NODES * MAX_NODES];

}  // namespace

std::int32_t* plain_weights() {
    return weight;
}

PlainOrientations plain_orientations(const std::vector<Block>& blocks) {
    PlainOrientations o;
    for (const Block& b : blocks) {
        const std::int32_t turns[3][3] = {{b.x, b.y, b.z}, {b.x, b.z, b.y}, {b.y, b.z, b.x}};
        for (const auto& turn : turns) {
            o.lo.push_back(turn[0] < turn[1] ? turn[0] : turn[1]);
            o.hi.push_back(turn[0] < turn[1] ? turn[1] : turn[0]);
            o.height.push_back(turn[2]);
        }
    }
    return o;
}

std::int32_t plain_fill(const std::vector<Block>& blocks) {
    const PlainOrientations o = plain_orientations(blocks);
    const std::int32_t k = static_cast<std::int32_t>(o.lo.size());
    const std::int32_t s = k;
    const std::int32_t t = k + 1;
    for (std::int32_t u = 0; u < k; ++u) {
        for (std::int32_t v = 0; v < k; ++v) {
            // Both sides must be strictly smaller, so no Orientation gets an edge to itself. Block
            // 1 2 3 has bases 1x2, 1x3 and 2x3 with heights 3, 2 and 1: only the first fits, on
            // the third, for a tower of 3 + 1 = 4.
            weight[u * MAX_NODES + v] =
                o.lo[u] < o.lo[v] && o.hi[u] < o.hi[v] ? o.height[u] : NO_EDGE;
        }
        weight[u * MAX_NODES + s] = NO_EDGE;
        weight[s * MAX_NODES + u] = 0;
        weight[u * MAX_NODES + t] = o.height[u];
        weight[t * MAX_NODES + u] = NO_EDGE;
    }
    weight[s * MAX_NODES + t] = NO_EDGE;
    weight[t * MAX_NODES + s] = NO_EDGE;
    return k + 2;
}

void plain_close(std::int32_t n) {
    for (std::int32_t mid = 0; mid < n; ++mid) {
        const std::int32_t* via = weight + mid * MAX_NODES;
        for (std::int32_t r = 0; r < n; ++r) {
            std::int32_t* row = weight + r * MAX_NODES;
            for (std::int32_t q = 0; q < n; ++q) {
                // The sum is unsigned because signed overflow would be undefined.
                const std::int32_t cand = static_cast<std::int32_t>(
                    static_cast<std::uint32_t>(row[mid]) + static_cast<std::uint32_t>(via[q]));
                if (row[q] <= cand) row[q] = cand;
            }
        }
    }
}

std::int32_t plain_tower(const std::vector<Block>& blocks, std::int32_t top, std::int32_t ground) {
    const std::int32_t n = plain_fill(blocks);
    const std::int32_t s = n - 2;
    const std::int32_t t = n - 1;
    weight[s * (MAX_NODES + 1)] = top;
    weight[t * (MAX_NODES + 1)] = ground;
    plain_close(n);
    return weight[s * MAX_NODES + t];
}

std::int32_t plain_tower_after_solver(const std::vector<Block>& blocks) {
    const std::int32_t s = 3 * static_cast<std::int32_t>(blocks.size());
    const std::int32_t t = s + 1;
    const auto held = [](std::int32_t terminal) {
        return std::clamp(closure_weights()[terminal * (MAX_NODES + 1)], NO_EDGE, 0);
    };
    return plain_tower(blocks, held(s), held(t));
}

std::vector<std::optional<std::int64_t>> plain_heaviest_paths(const std::vector<Block>& blocks) {
    const PlainOrientations o = plain_orientations(blocks);
    const std::size_t k = o.lo.size();
    const std::size_t n = k + 2;
    const std::size_t s = k;
    const std::size_t t = k + 1;
    std::vector<std::optional<std::int64_t>> path(n * n);
    for (std::size_t u = 0; u < k; ++u) {
        for (std::size_t v = 0; v < k; ++v) {
            if (o.lo[u] < o.lo[v] && o.hi[u] < o.hi[v]) path[u * n + v] = o.height[u];
        }
        path[s * n + u] = 0;
        path[u * n + t] = o.height[u];
    }
    for (std::size_t mid = 0; mid < n; ++mid) {
        for (std::size_t r = 0; r < n; ++r) {
            if (!path[r * n + mid]) continue;
            for (std::size_t q = 0; q < n; ++q) {
                if (!path[mid * n + q]) continue;
                const std::int64_t through = *path[r * n + mid] + *path[mid * n + q];
                if (!path[r * n + q] || *path[r * n + q] < through) path[r * n + q] = through;
            }
        }
    }
    return path;
}
