#include "kernel_targets.h"

#include <cstring>

bool cpu_supports(const char* feature) {
    if (feature[0] == '\0') return true;
#if defined(__x86_64__) || defined(__i386__)
    // Static initialisers may ask before the processor data is otherwise set up.
    __builtin_cpu_init();
#endif
#define KERNEL_TARGET_CHECK(features, test) \
    if (std::strcmp(feature, features) == 0) return test;
    FOR_EACH_KERNEL_TARGET_CHECK(KERNEL_TARGET_CHECK)
#undef KERNEL_TARGET_CHECK
    return false;
}
