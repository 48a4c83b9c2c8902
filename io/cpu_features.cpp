#include "cpu_features.h"

bool cpu_has_avx2() {
#if defined(__x86_64__) || defined(__i386__)
    // Static initialisers may ask before the processor data is otherwise set up.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}
