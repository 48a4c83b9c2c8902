#!/usr/bin/env bash
# The whole test suite:
#   0. the format of the sources (.clang-format);
#   1. the optimised build and its tests (build/release), then the build with AddressSanitizer
#      and UBSan, which fails on any report (build/sanitize), then the unoptimised build
#      (build/debug) and the check of its kernel targets, which sees the helpers that the
#      optimised builds inline;
#   2. the builds for other processors under qemu-user (scripts/run-processor-tests.sh), those
#      PROCESSORS names (default all; "none" skips them);
#   3. each fuzz target for FUZZ_SECONDS seconds (default 60; 0 skips fuzzing), failing on any
#      finding.
# Every step runs even when one before it failed; the last line sums them up as
# "N passed, N failed", and the exit status is 1 when anything failed.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
jobs="$(nproc)"
fuzz_seconds="${FUZZ_SECONDS:-60}"
if [ "$fuzz_seconds" != 0 ] && ! command -v clang++ >/dev/null; then
    echo "run-tests: the fuzz targets need clang++: install clang (and libclang-rt-14-dev), or" \
         "set FUZZ_SECONDS=0 to skip fuzzing" >&2
    exit 1
fi
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
passed=0
failed=0

# counts_of, from the one reading of a run's counts that the test scripts share.
source "$root/scripts/test-counts.sh"

# step NAME COMMAND...: runs the command with its output shown, and adds its counts; a step that
# fails without counting a failure of its own (a build that breaks, say) counts as one failure.
step() {
    local name="$1" status p f
    shift
    echo "== $name"
    "$@" 2>&1 | tee "$log"
    status="${PIPESTATUS[0]}"
    read -r p f < <(counts_of "$log")
    if [ "$status" -ne 0 ] && [ "$f" -eq 0 ]; then f=1; fi
    passed=$((passed + p))
    failed=$((failed + f))
}

build_and_test() {  # build_and_test PRESET [TEST_PRESET]
    cmake --preset "$1" >/dev/null &&
        cmake --build --preset "$1" --parallel "$jobs" &&
        ctest --preset "${2:-$1}" --parallel "$jobs"
}

step "format of the sources" "$root/scripts/check-format.sh"
step "release build and tests" build_and_test release
step "sanitizer build and tests" build_and_test sanitize
step "unoptimised build and its kernel targets" build_and_test debug debug-kernel-targets
processors="${PROCESSORS-aarch64 s390x nehalem core2}"
if [ "$processors" = none ]; then
    echo "== other processors skipped (PROCESSORS=none)"
else
    # shellcheck disable=SC2086  # a list of words
    step "other processors" "$root/scripts/run-processor-tests.sh" ${processors//,/ }
fi
if [ "$fuzz_seconds" = 0 ]; then
    echo "== fuzz targets skipped (FUZZ_SECONDS=0)"
else
    step "fuzz targets" "$root/scripts/run-fuzz.sh" "$fuzz_seconds"
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
