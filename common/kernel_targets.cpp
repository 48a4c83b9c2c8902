#include "kernel_targets.h"

#include <cstdlib>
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

std::size_t kernel_target_index(const char* name) {
    for (std::size_t i = 0; i < KERNEL_TARGET_COUNT; ++i) {
        if (std::strcmp(name, KERNEL_TARGET_NAMES[i]) == 0) return i;
    }
    return KERNEL_TARGET_COUNT;
}

KernelTargetChoice choose_kernel_target(const char* value) {
    std::size_t fastest = KERNEL_TARGET_COUNT - 1;
    for (std::size_t i = 0; i < KERNEL_TARGET_COUNT; ++i) {
        if (cpu_supports(KERNEL_TARGET_FEATURES[i])) {
            fastest = i;
            break;
        }
    }
    if (value == nullptr || value[0] == '\0') return {TargetChoice::fastest, "", fastest};
    const std::size_t named = kernel_target_index(value);
    if (named == KERNEL_TARGET_COUNT) return {TargetChoice::not_built, value, fastest};
    if (!cpu_supports(KERNEL_TARGET_FEATURES[named])) {
        return {TargetChoice::not_runnable, value, fastest};
    }
    return {TargetChoice::named, value, named};
}

KernelTargetChoice kernel_target_choice() {
    // Not kept in a static: one built on first use needs the C++ runtime's guard, which would
    // make every program load libstdc++ at start-up for nothing else.
    return choose_kernel_target(std::getenv(KERNEL_TARGET_VARIABLE));
}
