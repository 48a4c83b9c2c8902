// The instruction sets the fast kernels are built for, and the choice among them at run time.
//
// The build compiles every kernel source once per kernel target (cmake/KernelTargets.cmake), into
// a namespace of the target's name. Each family of kernels keeps one table of paths, one path per
// target, best first: the solver takes the first path this processor runs, once, at start-up, and
// the tests run every path this processor runs.
#pragma once

#include <cstddef>

#include "kernel_target_list.h"

#define KERNEL_TARGET_ONE(target, feature, vector_bytes) +1
// The number of kernel targets, and so of paths in each family's table.
inline constexpr std::size_t KERNEL_TARGET_COUNT = 0 FOR_EACH_KERNEL_TARGET(KERNEL_TARGET_ONE);
#undef KERNEL_TARGET_ONE

// Whether this processor runs code built for feature, the processor features of a target as the
// build's target list names them ("avx2", "avx512f avx512bw avx512vl"), or "" for the baseline,
// which every processor of the build's kind runs. Safe to call at any time, also while static
// objects are being built.
bool cpu_supports(const char* feature);

// The first path of a family's table (best first) that this processor runs. Path has a member
// feature, the processor feature its target needs; the table's last path is the baseline.
template <class Path, std::size_t N>
const Path& first_runnable(const Path (&paths)[N]) {
    for (const Path& path : paths) {
        if (cpu_supports(path.feature)) return path;
    }
    return paths[N - 1];
}
