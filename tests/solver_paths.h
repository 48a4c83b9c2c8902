// The tower solvers on every path this processor runs: fixtures whose parameter is a kernel
// target's name, as the kernel tests loop over their runnable paths. Each test makes the solvers
// take that target's path (use_closure_path, use_sorted_path) and gives them back the fastest one
// after.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "closure_kernels.h"
#include "closure_solver.h"
#include "runnable_paths.h"
#include "sorted_kernels.h"
#include "sorted_solver.h"

// The path of table for the kernel target name. REQUIRES: table holds it.
template <class Path, std::size_t N>
const Path& path_named(const Path (&table)[N], const std::string& name) {
    for (const Path& path : table) {
        if (name == path.name) return path;
    }
    ADD_FAILURE() << "no path for the kernel target " << name;
    return table[N - 1];
}

// The names of the paths of table this processor runs, best first.
template <class Path, std::size_t N>
std::vector<std::string> runnable_names(const Path (&table)[N], const char* family) {
    std::vector<std::string> names;
    for (const Path& path : runnable_paths(table, family)) names.emplace_back(path.name);
    return names;
}

inline std::string target_name(const testing::TestParamInfo<std::string>& info) {
    return info.param;
}

// The closure solver on the path GetParam() names.
class OnEveryClosurePath : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override { use_closure_path(path_named(CLOSURE_PATHS, GetParam())); }
    void TearDown() override { use_closure_path(first_runnable(CLOSURE_PATHS)); }
};

// The sorted solver on the path GetParam() names.
class OnEverySortedPath : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override { use_sorted_path(path_named(SORTED_PATHS, GetParam())); }
    void TearDown() override { use_sorted_path(first_runnable(SORTED_PATHS)); }
};

// Both tower solvers on the paths of the kernel target GetParam() names.
class OnEveryTowerPath : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        use_closure_path(path_named(CLOSURE_PATHS, GetParam()));
        use_sorted_path(path_named(SORTED_PATHS, GetParam()));
    }
    void TearDown() override {
        use_closure_path(first_runnable(CLOSURE_PATHS));
        use_sorted_path(first_runnable(SORTED_PATHS));
    }
};

// Instantiates the tests of suite, a fixture above, once per path of table this processor runs.
#define ON_EVERY_PATH(suite, table, family) \
    INSTANTIATE_TEST_SUITE_P(, suite, testing::ValuesIn(runnable_names(table, family)), target_name)
