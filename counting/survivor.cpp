#include "survivor.h"

bool survives_from(std::uint32_t count, std::uint32_t next, std::uint32_t skip) {
    while (count > 1) {
        if (next == 0) return false;
        --count;
        // next < 2^31 and skip < 2^31, so the sum cannot wrap.
        next = (next + skip) % count;
    }
    return true;
}
