#!/usr/bin/env bash
# Builds and runs the whole test suite twice: the optimised build, then the build with
# AddressSanitizer and UBSan, which fails on any report. Then runs each fuzz target for a bounded
# time (FUZZ_SECONDS, default 60) and fails on any finding.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
jobs="$(nproc)"
for preset in release sanitize; do
    echo "== $preset build"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" --parallel "$jobs"
    ctest --preset "$preset" --parallel "$jobs"
done
echo "== fuzz targets"
"$root/scripts/run-fuzz.sh" "${FUZZ_SECONDS:-60}"
