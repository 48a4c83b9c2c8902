// The number reader's bulk paths to test: every one this processor runs, the generic one built
// for the tests, and none (one number at a time), as the parameters of a test.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "read_ahead.h"
#include "runnable_paths.h"

// Every bulk path this processor runs and the generic one, best first, then none.
inline std::vector<ReadAheadPath> read_ahead_paths() {
    std::vector<ReadAheadPath> paths = runnable_paths(READ_AHEAD_PATHS, "read-ahead");
    paths.insert(paths.end() - 1, ReadAheadPath{"generic", "", generic::read_ahead});
    return paths;
}

// The same without none: the kernels themselves.
inline std::vector<ReadAheadPath> read_ahead_kernels() {
    std::vector<ReadAheadPath> paths = read_ahead_paths();
    paths.pop_back();
    return paths;
}

inline void PrintTo(const ReadAheadPath& path, std::ostream* out) {
    *out << path.name;
}

inline std::string read_ahead_path_name(const testing::TestParamInfo<ReadAheadPath>& info) {
    return info.param.name;
}
