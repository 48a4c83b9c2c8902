#!/usr/bin/env bash
# Builds the programs, their plain references and the benchmark (optimised, in build/bench) and
# runs the benchmark. Arguments go to it: --pairs N, --quick, --only TEXT.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/bench"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_BENCHMARKS=ON \
    -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target run_benchmarks --parallel 4 >/dev/null
"$build/bench/run_benchmarks" "$@"
