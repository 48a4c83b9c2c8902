// The least-step search on AVX2 lanes. These functions need a processor with AVX2
// (cpu_has_avx2()); the rest of the program is built for any x86-64.
#pragma once

#include <cstdint>

// The same answer as least_step_plain, from 2 vectors of 16 lanes of 16 bits for rings up to
// 32760 and 2 vectors of 8 lanes of 32 bits for larger ones. REQUIRES: cpu_has_avx2().
std::int32_t least_step_avx2(std::int32_t ring_size);

// The same answer from the 16-bit lanes alone, or from the 32-bit lanes alone; a ring that the
// lanes do not hold (below 17, or above 32760 and 2147483640) is searched by least_step_plain.
// REQUIRES: cpu_has_avx2().
std::int32_t least_step_avx2_narrow(std::int32_t ring_size);
std::int32_t least_step_avx2_wide(std::int32_t ring_size);
