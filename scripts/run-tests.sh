#!/usr/bin/env bash
# The whole test suite, its stages side by side:
#   first the format of the sources (.clang-format) with shellcheck of the scripts, and the
#   optimised build (build/release), which the comparisons of the other processors need; then,
#   all at once:
#   - the optimised build's tests;
#   - the build with AddressSanitizer and UBSan and its tests, which fail on any report
#     (build/sanitize);
#   - the unoptimised build of the programs (build/debug) and the check of its kernel targets,
#     which sees the helpers that the optimised builds inline;
#   - the builds for other processors under qemu-user (scripts/run-processor-tests.sh), each
#     processor of PROCESSORS (default all; "none" skips them) a stage of its own;
#   - the fuzz targets, all at once, each for FUZZ_SECONDS seconds (default 60; 0 skips fuzzing),
#     failing on any finding.
# Each stage's output is shown whole, in that order, once it has ended; a test that is skipped says
# why in ctest's list of those that did not run. Every stage runs even when one before it failed;
# the last line sums them up as "N passed, N failed, N skipped", and the exit status is 1 when
# anything failed.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root" || exit 1
jobs="$(nproc)"
# The builds of the second wave run side by side: each gets a share of the cores (BUILD_JOBS for
# the scripts it runs), so that their compilers together do not outgrow the memory; the tests,
# whose processes stay small, take every core.
build_jobs="$jobs"
fuzz_seconds="${FUZZ_SECONDS:-60}"
if [ "$fuzz_seconds" != 0 ] && ! command -v clang++ >/dev/null; then
    echo "run-tests: the fuzz targets need clang++: install clang (and libclang-rt-14-dev), or" \
         "set FUZZ_SECONDS=0 to skip fuzzing" >&2
    exit 1
fi
logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT
passed=0
failed=0
skipped=0

# counts_of and with_skip_reasons, from the one reading of a run's counts that the test scripts share.
# shellcheck source=scripts/test-counts.sh
source "$root/scripts/test-counts.sh"

# Stages in the order they are shown: each one's name, and its log and status files.
names=()
pids=()

# start NAME COMMAND...: runs the command in the background, its output kept for show.
start() {
    local name="$1" index="${#names[@]}"
    shift
    names+=("$name")
    ("$@" >"$logs/$index.log" 2>&1) &
    pids+=("$!")
}

# finish_stages: waits for the stages in order, shows each one's output and adds its counts; a
# stage that fails without counting a failure of its own (a build that breaks, say) counts as one
# failure.
finish_stages() {
    local index status p f s
    for index in "${!names[@]}"; do
        status=0
        wait "${pids[$index]}" || status=$?
        echo "== ${names[$index]}"
        cat "$logs/$index.log"
        read -r p f s < <(counts_of "$logs/$index.log")
        if [ "$status" -ne 0 ] && [ "$f" -eq 0 ]; then f=1; fi
        passed=$((passed + p))
        failed=$((failed + f))
        skipped=$((skipped + s))
    done
    names=()
    pids=()
}

build() {  # build PRESET [TARGET...]
    local preset="$1"
    shift
    local targets=()
    [ "$#" -eq 0 ] || targets=(--target "$@")
    cmake --preset "$preset" >/dev/null &&
        cmake --build --preset "$preset" --parallel "$build_jobs" "${targets[@]}"
}

test_preset() {  # test_preset TEST_PRESET BUILD_FOLDER: its tests, each skip with its reason
    ctest --preset "$1" --parallel "$jobs" 2>&1 | with_skip_reasons "$2"
}

build_and_test() {  # build_and_test PRESET [TEST_PRESET [TARGET...]]
    local preset="$1" test_preset="${2:-$1}"
    shift $(($# < 2 ? $# : 2))
    build "$preset" "$@" && test_preset "$test_preset" "$root/build/$preset"
}

start "format of the sources" "$root/scripts/check-format.sh"
start "release build" build release
finish_stages

build_jobs=$(((jobs + 2) / 3))
[ "$build_jobs" -ge 2 ] || build_jobs=2
export BUILD_JOBS="$build_jobs"
start "release tests" test_preset release "$root/build/release"
start "sanitizer build and tests" build_and_test sanitize
# The check reads the programs alone: the rest of the tree is not built.
start "unoptimised build of the programs and its kernel targets" \
    build_and_test debug debug-kernel-targets tower_closure tower_sorted tower_explain counting_out
processors="${PROCESSORS-aarch64 s390x nehalem core2}"
if [ "$processors" = none ]; then
    echo "== other processors skipped (PROCESSORS=none)"
else
    for processor in ${processors//,/ }; do
        start "processor $processor" "$root/scripts/run-processor-tests.sh" "$processor"
    done
fi
if [ "$fuzz_seconds" = 0 ]; then
    echo "== fuzz targets skipped (FUZZ_SECONDS=0)"
else
    start "fuzz targets" "$root/scripts/run-fuzz.sh" "$fuzz_seconds"
fi
finish_stages
echo "$passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
