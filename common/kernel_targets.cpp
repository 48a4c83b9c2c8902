#include "kernel_targets.h"

#include <cstring>

bool cpu_supports(const char* feature) {
    if (feature[0] == '\0') return true;
#if defined(__x86_64__) || defined(__i386__)
    // Static initialisers may ask before the processor data is otherwise set up.
    __builtin_cpu_init();
    if (std::strcmp(feature, "avx2") == 0) return __builtin_cpu_supports("avx2");
    if (std::strcmp(feature, "sse4.1") == 0) return __builtin_cpu_supports("sse4.1");
#endif
    return false;
}
