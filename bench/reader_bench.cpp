// reader_bench: how fast the number reader reads the text of the many-tiny-cases workload (W3),
// the way the tower case loop reads it (each count with its dimensions), with nothing solved or
// written: with each bulk path this processor runs, the generic one and none, from memory (the
// text handed over as read(2) would hand it, in buffer-sized pieces) and from the file (the file
// cache warm), the runs of all of them interleaved. Prints, for each, the fastest and the median
// run, with MB/s and ns per number of the fastest.
//
// Usage: reader_bench [--runs N]     (default 9 runs of each)
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// The text in memory, handed out as a read of a file would.
struct Text {
    std::string bytes;
    std::size_t handed_out;
};

long read_text(void* context, char* to, std::size_t max) {
    Text& text = *static_cast<Text*>(context);
    const std::size_t n = std::min(max, text.bytes.size() - text.handed_out);
    std::memcpy(to, text.bytes.data() + text.handed_out, n);
    text.handed_out += n;
    return static_cast<long>(n);
}

// Reads everything the reader is attached to as the tower case loop does, with read_ahead;
// false if it does not end at a 0.
bool read_cases(ReadAhead* read_ahead, Reading& reading) {
    reader.read_ahead = read_ahead;
    reading.numbers = 0;
    reading.checksum = 0;
    for (;;) {
        const std::int32_t most = static_cast<std::int32_t>(std::size(values)) / 3;
        const CountedValues counted = read_counted(reader, most, 3, values);
        const std::int32_t count = counted.count;
        const std::int32_t got = counted.read;
        if (counted.count_result != ReadResult::number) return false;
        ++reading.numbers;
        if (count == 0) return true;
        if (count < 0 || count > most) return false;
        reading.numbers += got;
        if (got > 0) reading.checksum += counted.values[0] ^ counted.values[got - 1];
        if (counted.values_result != ReadResult::number) return false;
    }
}

// Text in memory can be handed out again, as a file can.
long read_text_again(void* context, char* to, std::size_t max, std::uint64_t offset) {
    const Text& text = *static_cast<const Text*>(context);
    if (offset >= text.bytes.size()) return 0;
    const std::size_t n = std::min<std::size_t>(max, text.bytes.size() - offset);
    std::memcpy(to, text.bytes.data() + offset, n);
    return static_cast<long>(n);
}

bool read_memory(Text& text, ReadAhead* read_ahead, Reading& reading) {
    const double start = now_seconds();
    text.handed_out = 0;
    reader_attach(reader, ByteSource{read_text, &text, read_text_again});
    const bool ended = read_cases(read_ahead, reading);
    reading.seconds = now_seconds() - start;
    return ended;
}

bool read_file(const char* path, ReadAhead* read_ahead, Reading& reading) {
    const double start = now_seconds();
    std::FILE* in = std::fopen(path, "r");
    if (in == nullptr) return false;
    reader_attach(reader, fileno(in));
    const bool ended = read_cases(read_ahead, reading);
    std::fclose(in);
    reading.seconds = now_seconds() - start;
    return ended;
}

// A reader to time: a bulk path, and its runs from memory and from the file.
struct Timed {
    ReadAheadPath path;
    std::vector<double> memory;
    std::vector<double> file;
};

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
    std::fclose(out);
    Text text = {};
    if (std::FILE* in = std::fopen(path, "r")) {
        char piece[1 << 16];
        for (std::size_t got; (got = std::fread(piece, 1, sizeof piece, in)) > 0;) {
            text.bytes.append(piece, got);
        }
        std::fclose(in);
    }

    std::vector<Timed> readers;
    for (const ReadAheadPath& p : READ_AHEAD_PATHS) {
        if (!cpu_supports(p.feature)) continue;
        if (p.read_ahead == nullptr)
            readers.push_back({{"generic", "", generic::read_ahead}, {}, {}});
        readers.push_back({p, {}, {}});
    }
    // Every reading must give what the first one gives.
    Reading first{};
    const auto same = [&first](const Reading& r) {
        return r.numbers == first.numbers && r.checksum == first.checksum;
    };
    bool agree = true;
    for (int run = 0; run <= runs; ++run) {  // run 0 warms the file cache and the code
        for (Timed& t : readers) {
            Reading memory{};
            Reading file{};
            const bool ended = read_memory(text, t.path.read_ahead, memory) &&
                               read_file(path, t.path.read_ahead, file);
            if (run == 0 && &t == &readers.front()) first = memory;
            agree = agree && ended && same(memory) && same(file);
            if (run > 0) {
                t.memory.push_back(memory.seconds);
                t.file.push_back(file.seconds);
            }
        }
    }
    unlink(path);
    if (!agree) {
        std::fprintf(stderr,
                     "reader_bench: a reader did not read the text to its end as the others\n");
        return 1;
    }
    const double mb = static_cast<double>(text.bytes.size()) / 1e6;
    std::printf(
        "W3 text: %.1f MB, %lld numbers, %d interleaved runs of each reader (checksum %u)\n\n", mb,
        first.numbers, runs, first.checksum);
    std::printf(
        "| bulk path | from memory | MB/s | ns a number | median | from the file | MB/s | "
        "ns a number | median |\n|---|--:|--:|--:|--:|--:|--:|--:|--:|\n");
    const auto columns = [&](std::vector<double> seconds) {
        std::sort(seconds.begin(), seconds.end());
        const double s = seconds.front();
        std::printf(" %.2f ms | %.0f | %.2f | %.2f ms |", s * 1e3, mb / s,
                    s * 1e9 / static_cast<double>(first.numbers),
                    seconds[seconds.size() / 2] * 1e3);
    };
    for (const Timed& t : readers) {
        std::printf("| %s |", t.path.name);
        columns(t.memory);
        columns(t.file);
        std::printf("\n");
    }
    return 0;
}
