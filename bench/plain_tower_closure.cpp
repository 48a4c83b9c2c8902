// plain_tower_closure: the reference that tower_closure is timed against. The closure solver read
// straight from its description: three Orientations per Block, a fixed 1000-node weight matrix
// that is never cleared, fit and terminal edges, and the plain triple loop over the N x N corner.
// It ends with status 1 on input the benchmark never writes (see plain_blocks.h).
#include <cstdio>

#include "plain_blocks.h"

namespace {

constexpr int MAX_NODES = 1000;
constexpr int MAX_BLOCKS = (MAX_NODES - 2) / 3;
constexpr int NO_EDGE = -1000000000;

int lo[MAX_NODES];
int hi[MAX_NODES];
int height[MAX_NODES];
int weight[MAX_NODES][MAX_NODES];

void add_orientation(int i, int p, int q, int h) {
    lo[i] = p < q ? p : q;
    hi[i] = p < q ? q : p;
    height[i] = h;
}

}  // namespace

int main() {
    std::FILE* in = std::fopen("tolvane.in", "r");
    if (in == nullptr) return 1;
    int case_number = 0;
    for (;;) {
        int n = 0;
        if (!read_count(in, n, MAX_BLOCKS)) return 1;
        if (n == 0) break;
        for (int i = 0; i < n; ++i) {
            int x = 0, y = 0, z = 0;
            if (!read_block(in, x, y, z)) return 1;
            add_orientation(3 * i, x, y, z);
            add_orientation(3 * i + 1, x, z, y);
            add_orientation(3 * i + 2, y, z, x);
        }
        const int k = n > 0 ? 3 * n : 0;
        const int s = k;
        const int t = k + 1;
        for (int u = 0; u < k; ++u) {
            for (int v = 0; v < k; ++v) {
                weight[u][v] = lo[u] < lo[v] && hi[u] < hi[v] ? height[u] : NO_EDGE;
            }
        }
        for (int u = 0; u < k; ++u) {
            weight[u][s] = NO_EDGE;
            weight[s][u] = 0;
            weight[u][t] = height[u];
            weight[t][u] = NO_EDGE;
        }
        weight[s][t] = NO_EDGE;
        weight[t][s] = NO_EDGE;
        const int nodes = k + 2;
        for (int mid = 0; mid < nodes; ++mid) {
            for (int r = 0; r < nodes; ++r) {
                for (int q = 0; q < nodes; ++q) {
                    const int cand = weight[r][mid] + weight[mid][q];
                    if (weight[r][q] <= cand) weight[r][q] = cand;
                }
            }
        }
        ++case_number;
        std::printf("Case %d: maximum height = %d\n", case_number, weight[s][t]);
    }
    std::fclose(in);
    return 0;
}
