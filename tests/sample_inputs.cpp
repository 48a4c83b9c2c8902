// write_sample_inputs FOLDER: writes input files that every build of the programs must answer
// with the same bytes, whatever the processor: tower case files of defined and undefined cases
// (zero, negative and huge dimensions, negative counts, counts at and past capacity, towers of
// 10^9 and more) and counting-out files. The test command runs the programs of each build on them
// and compares their output, messages and status with the native build's.
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

namespace {

std::mt19937 rng(2026);

std::int32_t uniform(std::int64_t low, std::int64_t high) {
    return static_cast<std::int32_t>(std::uniform_int_distribution<std::int64_t>(low, high)(rng));
}

// A dimension from the whole 32-bit range, with the values at the edges of the defined range
// and of the 32-bit range often.
std::int32_t any_dimension() {
    static const std::int32_t EDGES[] = {
        INT32_MIN, INT32_MIN + 1, -1000000001, -1000000000,   -1,       0, 1,
        2,         999999999,     1000000000,  INT32_MAX - 1, INT32_MAX};
    if (rng() % 2 == 0) return EDGES[rng() % std::size(EDGES)];
    return uniform(INT32_MIN, INT32_MAX);
}

void write_case(std::FILE* out, int count, std::int32_t (*dimension)(std::int32_t),
                std::int32_t max) {
    std::fprintf(out, "%d\n", count);
    for (int i = 0; i < count; ++i) {
        std::fprintf(out, "%d %d %d\n", dimension(max), dimension(max), dimension(max));
    }
}

std::int32_t positive(std::int32_t max) {
    return uniform(1, max);
}
std::int32_t extreme(std::int32_t) {
    return any_dimension();
}

bool write_file(const std::string& path, void (*write)(std::FILE*)) {
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (out == nullptr) return false;
    write(out);
    return std::fclose(out) == 0;
}

// Defined cases of every size both tower programs take, small and large sides.
void defined_towers(std::FILE* out) {
    const std::int32_t MAX_SIDES[] = {4, 1000, 100000, 10000000};
    for (int i = 0; i < 120; ++i) {
        const int count = i < 100 ? 1 + i % 12 : 13 + (i * 37) % 188;
        write_case(out, count, positive, MAX_SIDES[i % 4]);
    }
    write_case(out, 200, positive, 1000);
    std::fprintf(out, "0\n");
}

// Cases with any dimensions, and counts without blocks, all in one file.
void undefined_towers(std::FILE* out) {
    for (int i = 0; i < 150; ++i) {
        if (i % 25 == 0) std::fprintf(out, "%d\n", -1 - i);
        write_case(out, 1 + i % 9 + (i % 50 == 7 ? 30 : 0), extreme, 0);
    }
    std::fprintf(out, "0\n");
}

// A full closure case, which tower_sorted refuses after the cases before it.
void closure_capacity(std::FILE* out) {
    write_case(out, 3, positive, 100);
    write_case(out, 332, positive, 1000);
    std::fprintf(out, "0\n");
}

std::int32_t huge(std::int32_t) {
    return uniform(100000000, INT32_MAX);
}

// Positive sides so large that most towers reach 10^9 and many pass 2^32.
void tall_towers(std::FILE* out) {
    for (int i = 0; i < 60; ++i) {
        write_case(out, 1 + (i * 7) % 40, i % 3 == 0 ? positive : huge, INT32_MAX - 3);
    }
    write_case(out, 332, huge, 0);
    std::fprintf(out, "0\n");
}

void rings(std::FILE* out) {
    for (int n = -3; n <= 400; ++n) {
        if (n != 0 && n != 1) std::fprintf(out, "%d\n", n);
    }
    std::fprintf(out, "2048\n4999\n10000\n-2147483648\n0\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_sample_inputs FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    const bool written = write_file(folder + "/towers_defined.in", defined_towers) &&
                         write_file(folder + "/towers_undefined.in", undefined_towers) &&
                         write_file(folder + "/towers_capacity.in", closure_capacity) &&
                         write_file(folder + "/towers_tall.in", tall_towers) &&
                         write_file(folder + "/rings.in", rings);
    if (!written) {
        std::fprintf(stderr, "write_sample_inputs: cannot write in %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
