// The instruction sets the fast kernels are built for, and the choice among them at run time.
//
// The build compiles every kernel source once per kernel target (cmake/KernelTargets.cmake), into
// a namespace of the target's name. Each family of kernels keeps one table of paths, one path per
// target, best first: the solver takes the path of the chosen target (first_runnable), once, at
// start-up, and the tests run every path this processor runs. The chosen target is the fastest
// this processor runs, unless the environment names another (KERNEL_TARGET_VARIABLE): every path
// gives the same answers, so the choice changes which code computes them, never an output byte.
#pragma once

#include <cstddef>

#include "kernel_target_list.h"

#define KERNEL_TARGET_ONE(target, feature, vector_bytes) +1
// The number of kernel targets, and so of paths in each family's table.
inline constexpr std::size_t KERNEL_TARGET_COUNT = 0 FOR_EACH_KERNEL_TARGET(KERNEL_TARGET_ONE);
#undef KERNEL_TARGET_ONE

// The kernel targets' names and the processor features each needs, in the build's order (best
// first).
#define KERNEL_TARGET_NAME(target, feature, vector_bytes) #target,
inline constexpr const char* KERNEL_TARGET_NAMES[] = {FOR_EACH_KERNEL_TARGET(KERNEL_TARGET_NAME)};
#undef KERNEL_TARGET_NAME
#define KERNEL_TARGET_FEATURE(target, feature, vector_bytes) feature,
inline constexpr const char* KERNEL_TARGET_FEATURES[] = {
    FOR_EACH_KERNEL_TARGET(KERNEL_TARGET_FEATURE)};
#undef KERNEL_TARGET_FEATURE

// Whether this processor runs code built for feature, the processor features of a target as the
// build's target list names them ("avx2", "avx512f avx512bw avx512vl"), or "" for the baseline,
// which every processor of the build's kind runs. Safe to call at any time, also while static
// objects are being built.
bool cpu_supports(const char* feature);

// The environment variable that names the kernel target to take in place of the fastest one.
inline constexpr char KERNEL_TARGET_VARIABLE[] = "TALLEST_TOWERS_KERNEL_TARGET";

// What a value of KERNEL_TARGET_VARIABLE asks for.
enum class TargetChoice {
    fastest,       // unset or empty: the first target of the build's list this processor runs
    named,         // a target of the build's list that this processor runs
    not_built,     // a name the build's list does not hold: refused
    not_runnable,  // a target of the build's list that this processor cannot run: refused
};

struct KernelTargetChoice {
    TargetChoice choice;
    const char* value;   // the variable's value ("" when unset)
    std::size_t target;  // index in the build's list of the target taken: the one named, or, for
                         // the other choices, the fastest this processor runs
};

// What value (null for unset) asks for on this processor. Safe to call at any time.
KernelTargetChoice choose_kernel_target(const char* value);

// What KERNEL_TARGET_VARIABLE asks for: the same on every call, as nothing changes the
// environment, so every family takes the same target. Safe to call at any time, also while
// static objects are being built (it keeps no state, so no order of their building matters). A
// program refuses to run on a choice that is not_built or not_runnable (until then its families
// take the fastest target).
KernelTargetChoice kernel_target_choice();

// The index of the target named name in the build's list, or KERNEL_TARGET_COUNT for a name the
// list does not hold.
std::size_t kernel_target_index(const char* name);

// The first path of a family's table (best first) from the target at index target of the build's
// list on that this processor runs: that target's own path, in a family built for every target;
// the next narrower one that is there, in a family built for some. Path has members name, its
// target's name (or a name of no target, for a path after all of them), and feature, the
// processor features it needs; the table's last path runs on every processor.
template <class Path, std::size_t N>
const Path& first_runnable_from(const Path (&paths)[N], std::size_t target) {
    for (const Path& path : paths) {
        if (kernel_target_index(path.name) >= target && cpu_supports(path.feature)) return path;
    }
    return paths[N - 1];
}

// The path of a family's table that its solver takes: first_runnable_from the chosen target
// (kernel_target_choice).
template <class Path, std::size_t N>
const Path& first_runnable(const Path (&paths)[N]) {
    return first_runnable_from(paths, kernel_target_choice().target);
}
