// The least-step search on portable lanes: plain C++ that runs on any processor.
#pragma once

#include <cstdint>

// The same answer as least_step_plain, from 16 lanes of 32 bits; a ring that the lanes do not
// hold (below 17 or above 2147483640) is searched by least_step_plain.
std::int32_t least_step_portable(std::int32_t ring_size);
