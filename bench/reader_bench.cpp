// reader_bench: how fast the number reader reads the text of the many-tiny-cases workload (W3),
// the way the tower case loop reads it (each count with its dimensions), with nothing solved or
// written. Prints MB/s and ns per number for the fastest and the median run.
//
// Usage: reader_bench [--runs N]     (default 9 runs)
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "number_reader.h"
#include "workloads.h"

namespace {

NumberReader reader;
std::int32_t values[1 << 12];

double now_seconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Reading {
    double seconds;
    long long numbers;
    std::uint32_t checksum;  // of each call's first and last value: keeps them from being dropped
};

// Reads the whole file at path as the tower case loop does; false if it does not end at a 0.
bool read_file(const char* path, Reading& reading) {
    std::FILE* in = std::fopen(path, "r");
    if (in == nullptr) return false;
    const double start = now_seconds();
    reader_attach(reader, fileno(in));
    reading.numbers = 0;
    reading.checksum = 0;
    bool ended = false;
    for (;;) {
        const std::int32_t most = static_cast<std::int32_t>(std::size(values)) / 3;
        const CountedValues counted = read_counted(reader, most, 3, values);
        const std::int32_t count = counted.count;
        const std::int32_t got = counted.read;
        const ReadResult result = counted.values_result;
        if (counted.count_result != ReadResult::number) break;
        ++reading.numbers;
        if (count == 0) {
            ended = true;
            break;
        }
        if (count < 0 || count > most) break;
        reading.numbers += got;
        if (got > 0) reading.checksum += values[0] ^ values[got - 1];
        if (result != ReadResult::number) break;
    }
    reading.seconds = now_seconds() - start;
    std::fclose(in);
    return ended;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 9;
    if (argc == 3 && std::string(argv[1]) == "--runs") runs = std::atoi(argv[2]);
    if (runs < 1 || (argc != 1 && argc != 3)) {
        std::fprintf(stderr, "usage: reader_bench [--runs N]\n");
        return 2;
    }
    char path[] = "/tmp/reader-bench-XXXXXX";
    const int fd = mkstemp(path);
    std::FILE* out = fd >= 0 ? fdopen(fd, "w") : nullptr;
    if (out == nullptr) {
        std::fprintf(stderr, "reader_bench: cannot write a file in /tmp\n");
        return 1;
    }
    write_tiny_cases(out);
    const long bytes = std::ftell(out);
    std::fclose(out);

    std::vector<double> seconds;
    Reading reading{};
    for (int run = 0; run <= runs; ++run) {  // run 0 warms the file cache
        if (!read_file(path, reading)) {
            std::fprintf(stderr, "reader_bench: the reader did not read the text to its end\n");
            unlink(path);
            return 1;
        }
        if (run > 0) seconds.push_back(reading.seconds);
    }
    unlink(path);
    std::sort(seconds.begin(), seconds.end());
    const double mb = static_cast<double>(bytes) / 1e6;
    const auto report = [&](const char* which, double s) {
        std::printf("%-7s %6.1f ms  %7.1f MB/s  %5.2f ns per number\n", which, s * 1e3, mb / s,
                    s * 1e9 / static_cast<double>(reading.numbers));
    };
    std::printf("W3 text: %.1f MB, %lld numbers, %d runs (checksum %u)\n", mb, reading.numbers,
                runs, reading.checksum);
    report("fastest", seconds.front());
    report("median", seconds[seconds.size() / 2]);
    return 0;
}
