// The paths of a kernel family's table that this processor runs, for tests that check every one.
#pragma once

#include <cstddef>
#include <iostream>
#include <vector>

#include "kernel_targets.h"

// The paths of table that cpu_supports, best first; says on standard error which it leaves out,
// naming them with family ("closure", say).
template <class Path, std::size_t N>
std::vector<Path> runnable_paths(const Path (&table)[N], const char* family) {
    std::vector<Path> paths;
    for (const Path& path : table) {
        if (cpu_supports(path.feature)) {
            paths.push_back(path);
        } else {
            std::cerr << "this processor does not run the " << path.name << " " << family
                      << " path\n";
        }
    }
    return paths;
}
