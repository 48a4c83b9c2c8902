// plain_tower_sorted: the reference that tower_sorted is timed against. The sorted stacking solver
// read straight from its description: six Placements per Block, qsort by the first base side
// (largest first), the plain double loop over the stacking table and its largest entry. A case
// with no Blocks reports -1000000000, as tower_closure does, so the outputs compare. It ends with
// status 1 on input the benchmark never writes (see plain_blocks.h).
#include <cstdio>
#include <cstdlib>

#include "plain_blocks.h"

namespace {

constexpr int MAX_PLACEMENTS = 1200;
constexpr int MAX_BLOCKS = MAX_PLACEMENTS / 6;
constexpr int NO_BLOCKS_HEIGHT = -1000000000;

struct Placement {
    int a;
    int b;
    int h;
};

Placement placement[MAX_PLACEMENTS];
int tallest[MAX_PLACEMENTS];

int compare_placements(const void* first, const void* second) {
    return static_cast<const Placement*>(second)->a - static_cast<const Placement*>(first)->a;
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
        ++case_number;
        if (n < 0) {
            std::printf("Case %d: maximum height = %d\n", case_number, NO_BLOCKS_HEIGHT);
            continue;
        }
        for (int i = 0; i < n; ++i) {
            int x = 0, y = 0, z = 0;
            if (!read_block(in, x, y, z)) return 1;
            placement[6 * i] = {x, y, z};
            placement[6 * i + 1] = {x, z, y};
            placement[6 * i + 2] = {y, x, z};
            placement[6 * i + 3] = {y, z, x};
            placement[6 * i + 4] = {z, x, y};
            placement[6 * i + 5] = {z, y, x};
        }
        const int count = 6 * n;
        std::qsort(placement, count, sizeof(Placement), compare_placements);
        tallest[0] = placement[0].h;
        for (int i = 1; i < count; ++i) {
            int best = 0;
            for (int j = 0; j < i; ++j) {
                if (placement[j].a > placement[i].a && placement[j].b > placement[i].b &&
                    tallest[j] > best) {
                    best = tallest[j];
                }
            }
            tallest[i] = best + placement[i].h;
        }
        int result = tallest[0];
        for (int i = 1; i < count; ++i) {
            if (tallest[i] > result) result = tallest[i];
        }
        std::printf("Case %d: maximum height = %d\n", case_number, result);
    }
    std::fclose(in);
    return 0;
}
