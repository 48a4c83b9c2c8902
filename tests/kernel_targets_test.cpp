// The choice of kernel target: what a value of the environment variable asks for, and which path
// of each family's table every solver then takes.
#include "kernel_targets.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "closure_kernels.h"
#include "counting_kernels.h"
#include "read_ahead.h"
#include "sorted_kernels.h"

namespace {

// The first target of the build's list this processor runs.
std::size_t fastest_target() {
    std::size_t i = 0;
    while (i + 1 < KERNEL_TARGET_COUNT && !cpu_supports(KERNEL_TARGET_FEATURES[i])) ++i;
    return i;
}

TEST(KernelTargets, TakeTheFastestUnlessTheVariableNamesATargetThisProcessorRuns) {
    const std::size_t fastest = fastest_target();
    for (const char* value : {static_cast<const char*>(nullptr), ""}) {
        const KernelTargetChoice got = choose_kernel_target(value);
        EXPECT_EQ(got.choice, TargetChoice::fastest) << (value == nullptr ? "unset" : "empty");
        EXPECT_EQ(got.target, fastest);
        EXPECT_STREQ(got.value, "");
    }
    for (std::size_t i = 0; i < KERNEL_TARGET_COUNT; ++i) {
        const std::string name = KERNEL_TARGET_NAMES[i];
        const KernelTargetChoice got = choose_kernel_target(name.c_str());
        EXPECT_EQ(got.value, name.c_str()) << name;
        if (cpu_supports(KERNEL_TARGET_FEATURES[i])) {
            EXPECT_EQ(got.choice, TargetChoice::named) << name;
            EXPECT_EQ(got.target, i) << name;
        } else {
            EXPECT_EQ(got.choice, TargetChoice::not_runnable) << name;
            EXPECT_EQ(got.target, fastest) << name;
        }
    }
    // Names of no target: other spellings, and the names of paths that are not targets.
    for (const char* value : {"avx9", "AVX2", "avx2 ", " avx2", "none", "generic", "sse2", "x"}) {
        const KernelTargetChoice got = choose_kernel_target(value);
        EXPECT_EQ(got.choice, TargetChoice::not_built) << value;
        EXPECT_EQ(got.target, fastest) << value;
    }
    // The baseline runs everywhere.
    EXPECT_EQ(choose_kernel_target("baseline").choice, TargetChoice::named);
    EXPECT_EQ(choose_kernel_target("baseline").target, KERNEL_TARGET_COUNT - 1);
}

// The name of the path that a family of every target must give for target i: its own.
template <class Path, std::size_t N>
void expect_own_path(const Path (&paths)[N], const char* family) {
    for (std::size_t i = 0; i < KERNEL_TARGET_COUNT; ++i) {
        if (!cpu_supports(KERNEL_TARGET_FEATURES[i])) continue;
        EXPECT_STREQ(first_runnable_from(paths, i).name, KERNEL_TARGET_NAMES[i]) << family;
    }
}

TEST(KernelTargets, EveryFamilyTakesThePathOfTheChosenTarget) {
    expect_own_path(CLOSURE_PATHS, "closure");
    expect_own_path(SORTED_PATHS, "sorted");
    expect_own_path(COUNTING_PATHS, "counting");
    // The bulk reader, built for some targets: the first of those from the chosen one on that
    // this processor runs (a path may need features besides its target's), else none.
    for (std::size_t i = 0; i < KERNEL_TARGET_COUNT; ++i) {
        if (!cpu_supports(KERNEL_TARGET_FEATURES[i])) continue;
        std::string expected = "none";
        for (std::size_t j = i; j < KERNEL_TARGET_COUNT && expected == "none"; ++j) {
            for (const ReadAheadPath& path : READ_AHEAD_PATHS) {
                if (KERNEL_TARGET_NAMES[j] == std::string(path.name) &&
                    cpu_supports(path.feature)) {
                    expected = path.name;
                }
            }
        }
        EXPECT_EQ(first_runnable_from(READ_AHEAD_PATHS, i).name, expected)
            << KERNEL_TARGET_NAMES[i];
    }
    // Without a choice in the environment, the fastest.
    if (kernel_target_choice().choice == TargetChoice::fastest) {
        EXPECT_STREQ(first_runnable(CLOSURE_PATHS).name, KERNEL_TARGET_NAMES[fastest_target()]);
    }
}

}  // namespace
