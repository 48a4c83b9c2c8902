// Fuzzes the number reader's bulk paths, every one this processor runs and the generic one: each
// reads the bytes, from the start and from a place in them, as the plain reading ahead does,
// with all the room it needs and with little; and the tower case loop, through each path, reports,
// ends and refuses as it does reading one number at a time, with the same message at the same
// line and column.
#include <algorithm>
#include <string>
#include <vector>

#include "number_reader.h"
#include "tower_fuzz.h"

namespace {

// A case's "height": the sum of its dimensions, so that every number read shows in the reports.
std::int64_t sum_of_dimensions(std::int32_t count, const Block* blocks) {
    std::int64_t sum = count;
    for (std::int32_t i = 0; i < count; ++i) {
        sum += std::int64_t{blocks[i].x} + blocks[i].y + blocks[i].z;
    }
    return sum;
}

std::vector<ReadAheadPath> kernels() {
    std::vector<ReadAheadPath> paths;
    for (const ReadAheadPath& path : READ_AHEAD_PATHS) {
        if (path.read_ahead != nullptr && cpu_supports(path.feature)) paths.push_back(path);
    }
    paths.push_back({"generic", "", generic::read_ahead});
    return paths;
}

AheadReading read_with(const ReadAheadPath& path, const std::string& text, std::size_t from,
                       std::size_t end, std::int32_t room) {
    std::vector<std::int32_t> values(static_cast<std::size_t>(room));
    std::vector<std::uint32_t> starts(static_cast<std::size_t>(room) + 1);
    const std::int32_t n =
        path.read_ahead(text.data(), from, end, values.data(), starts.data(), room);
    require(n >= 0 && n <= room, "a bulk path reads more numbers than it has room for");
    AheadReading a;
    a.values.assign(values.begin(), values.begin() + n);
    a.starts.assign(starts.begin(), starts.begin() + n);
    a.stop = starts[static_cast<std::size_t>(n)];
    return a;
}

bool is_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Checks path's readings of text[from, end) against the plain one.
void check_kernel(const ReadAheadPath& path, const std::string& text, std::size_t from,
                  std::size_t end, std::int32_t little_room) {
    const AheadReading plain = plain_reading_ahead(text.data(), from, end);
    const std::int32_t room =
        static_cast<std::int32_t>(plain.values.size()) + READ_AHEAD_BLOCK_NUMBERS;
    require(read_with(path, text, from, end, room) == plain,
            "a bulk path reads otherwise than the plain reading");
    // With little room: the plain reading's first numbers, all but fewer than a block's worth of
    // those that fit when it stops short, and only white space between the last and the stop.
    const AheadReading got = read_with(path, text, from, end, little_room);
    const std::size_t n = got.values.size();
    require(n <= plain.values.size() &&
                std::equal(got.values.begin(), got.values.end(), plain.values.begin()) &&
                std::equal(got.starts.begin(), got.starts.end(), plain.starts.begin()),
            "a bulk path with little room reads otherwise than the plain reading");
    require(n == plain.values.size() ||
                n > static_cast<std::size_t>(little_room - READ_AHEAD_BLOCK_NUMBERS),
            "a bulk path with little room stops too soon");
    const std::uint32_t next = n < plain.starts.size() ? plain.starts[n] : plain.stop;
    std::size_t last_end = n == 0 ? from : got.starts[n - 1];
    while (n != 0 && text[last_end] >= '0' && text[last_end] <= '9') ++last_end;
    require(got.stop <= next && got.stop >= last_end, "a bulk path stops at the wrong place");
    for (std::size_t i = last_end; i < got.stop; ++i) {
        require(is_space(text[i]), "a bulk path stops after more than white space");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<ReadAheadPath> paths = kernels();
    // The bytes as the reader buffers them: behind READ_BUFFER_FRONT bytes (digits, as an earlier
    // number may leave) and before 16 more.
    const std::string text = std::string(READ_BUFFER_FRONT, '7') +
                             std::string(reinterpret_cast<const char*>(data), size) +
                             std::string(16, '7');
    const std::size_t from = READ_BUFFER_FRONT;
    const std::size_t end = from + size;
    const std::size_t inside = size == 0 ? from : from + data[0] % size;
    const std::int32_t little_room =
        READ_AHEAD_BLOCK_NUMBERS + (size == 0 ? 0 : data[size - 1] % 64);
    for (const ReadAheadPath& path : paths) {
        check_kernel(path, text, from, end, little_room);
        check_kernel(path, text, inside, end, little_room);
    }

    static constexpr TowerProgram SUMS = {.solve = sum_of_dimensions, .capacity = MAX_CASE_BLOCKS};
    static const ReadAheadPath none = {"none", "", nullptr};
    const LoopRun one_by_one = run_loop(run_tower_cases, &SUMS, data, size, &none);
    for (const ReadAheadPath& path : paths) {
        require(run_loop(run_tower_cases, &SUMS, data, size, &path) == one_by_one,
                "the case loop reads otherwise through a bulk path");
    }
    return 0;
}
