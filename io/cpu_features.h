// What the processor offers beyond the baseline the programs are compiled for.
#pragma once

// Whether this processor runs AVX2 code: the fast paths marked target("avx2") may be called only
// when it says so. Safe to call at any time, also while static objects are being built.
bool cpu_has_avx2();
