// plain_counting_out: the reference that counting_out is timed against. The survivor test and the
// search for the least step read straight from their description: N in static storage, one
// remainder per removal, steps tried from 2 upward. It refuses (exit status 1) what the benchmark
// never writes: a number it cannot read, and ring sizes below 2, for which the test is undefined.
#include <cstdio>

namespace {

int N;

bool second_is_last(int m) {
    int k = N - 1;
    int r = (m - 1) % k;
    while (k > 1) {
        if (r == 0) return false;
        --k;
        r = (r + m - 1) % k;
    }
    return true;
}

}  // namespace

int main() {
    std::FILE* in = std::fopen("brindaloo.in", "r");
    if (in == nullptr) return 1;
    for (;;) {
        if (std::fscanf(in, "%d", &N) != 1) return 1;
        if (N == 0) break;
        if (N < 2) return 1;
        int m = 2;
        while (!second_is_last(m)) ++m;
        std::printf("%d\n", m);
    }
    std::fclose(in);
    return 0;
}
