#include "memory_source.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

long read_memory(void* context, char* to, std::size_t max) {
    MemorySource& s = *static_cast<MemorySource*>(context);
    const std::size_t read = s.reads++;
    if (s.handed_out >= s.fail_after) {
        errno = EIO;
        return -1;
    }
    // With fail_after 8 and 7 bytes out, at most 1 is given, and the next read fails.
    std::size_t n = std::min({max, s.text.size() - s.handed_out, s.fail_after - s.handed_out});
    if (!s.pieces.empty()) n = std::min(n, s.pieces[std::min(read, s.pieces.size() - 1)]);
    std::memcpy(to, s.text.data() + s.handed_out, n);
    s.handed_out += n;
    return static_cast<long>(n);
}

long read_memory_again(void* context, char* to, std::size_t max, std::uint64_t offset) {
    const MemorySource& s = *static_cast<const MemorySource*>(context);
    if (offset >= s.text.size()) return 0;
    const std::size_t n = std::min<std::size_t>(max, s.text.size() - offset);
    std::memcpy(to, s.text.data() + offset, n);
    return static_cast<long>(n);
}

}  // namespace

ByteSource memory_source(MemorySource& source) {
    return {read_memory, &source, source.can_read_again ? read_memory_again : nullptr};
}
