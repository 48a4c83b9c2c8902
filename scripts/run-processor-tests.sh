#!/usr/bin/env bash
# Builds and tests the programs as other processors run them, under qemu-user: cross builds for
# aarch64 and big-endian s390x (Debian's cross compilers), and the x86-64 build on an emulated
# processor without AVX2 (Nehalem), each by its preset (cmake --preset aarch64, say; BUILD_JOBS
# compilers at once, default one per core). Each build runs the whole test suite through the
# emulator, and its programs must print the same bytes, messages and status as the native build's
# on the sample inputs (tests/sample_inputs.cpp); so must the native programs on a processor
# without SSE4.1 (Core 2). Needs the native release build (scripts/run-tests.sh makes it first;
# NATIVE_BUILD names another).
#   run-processor-tests.sh [aarch64|s390x|nehalem|core2...]     (default: all four)
# A build whose cross compiler or emulator is missing counts as one failure and says which
# package to install.
# A test skipped under the emulator says why in ctest's list of those that did not run. Ends with
# the line "processors: N passed, N failed, N skipped" (ctest's tests and the sample comparisons).
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root" || exit 1
jobs="$(nproc)"
native="${NATIVE_BUILD:-$root/build/release}"
processors=("$@")
[ "${#processors[@]}" -gt 0 ] || processors=(aarch64 s390x nehalem core2)

samples="$(mktemp -d)"
trap 'rm -rf "$samples"' EXIT
"$native/tests/write_sample_inputs" "$samples" || exit 1

# run_sample PROGRAM INPUT_NAME SAMPLE RUNNER...: prints the program's output, messages and status
# when run on SAMPLE under the fixed INPUT_NAME.
run_sample() {
    local program="$1" input_name="$2" sample="$3" work status
    shift 3
    work="$(mktemp -d)"
    cp "$sample" "$work/$input_name"
    status=0
    (cd "$work" && "$@" "$program" >stdout 2>stderr) || status=$?
    cat "$work/stdout" "$work/stderr"
    echo "status $status"
    rm -rf "$work"
}

passed=0
failed=0
skipped=0

# compare BIN_DIR RUNNER...: every program of BIN_DIR against the native one on every sample.
compare() {
    local bin="$1" pair program input_name sample
    shift
    for pair in towers/tower_closure:tolvane.in towers/tower_sorted:tolvane.in \
                towers/tower_explain:tolvane.in counting/counting_out:brindaloo.in; do
        program="${pair%%:*}"
        input_name="${pair##*:}"
        for sample in "$samples"/*.in; do
            case "$input_name:$(basename "$sample")" in
                tolvane.in:towers_*|brindaloo.in:rings*) ;;
                *) continue ;;
            esac
            if cmp -s <(run_sample "$native/$program" "$input_name" "$sample") \
                      <(run_sample "$bin/$program" "$input_name" "$sample" "$@"); then
                passed=$((passed + 1))
            else
                echo "$(basename "$program") differs from the native build on $(basename "$sample")"
                failed=$((failed + 1))
            fi
        done
    done
}

# test_build BUILD: runs its tests through the emulator, each skip with its reason, and adds
# ctest's counts; a run without ctest's summary counts as one failure.
# shellcheck source=scripts/test-counts.sh
source "$root/scripts/test-counts.sh"
test_build() {
    local log counts p f s
    log="$(mktemp)"
    ctest --test-dir "$1" --parallel "$jobs" --output-on-failure 2>&1 | with_skip_reasons "$1" |
        tee "$log"
    counts="$(ctest_counts "$log")"
    rm -f "$log"
    if [ -z "$counts" ]; then
        failed=$((failed + 1))
        return
    fi
    read -r p f s <<<"$counts"
    passed=$((passed + p))
    failed=$((failed + f))
    skipped=$((skipped + s))
}

for processor in "${processors[@]}"; do
    case "$processor" in
        aarch64|s390x) runner=(qemu-"$processor" -L /usr/"$processor"-linux-gnu) ;;
        nehalem) runner=(qemu-x86_64 -cpu Nehalem) ;;
        core2) echo "== native programs on a processor without SSE4.1 (qemu-x86_64 -cpu core2duo)"
               if ! command -v qemu-x86_64 >/dev/null; then
                   echo "core2: qemu-x86_64 (package qemu-user) is not installed: install it, or" \
                        "leave core2 out with PROCESSORS"
                   failed=$((failed + 1))
                   continue
               fi
               compare "$native" qemu-x86_64 -cpu core2duo
               continue ;;
        *) echo "unknown processor: $processor" >&2; exit 2 ;;
    esac
    build="$root/build/$processor"
    echo "== $processor build (under ${runner[*]})"
    missing=""
    case "$processor" in
        aarch64|s390x) command -v "$processor-linux-gnu-g++" >/dev/null ||
                           missing="$processor-linux-gnu-g++ (package g++-$processor-linux-gnu)" ;;
    esac
    if [ -z "$missing" ] && ! command -v "${runner[0]}" >/dev/null; then
        missing="${runner[0]} (package qemu-user)"
    fi
    if [ -n "$missing" ]; then
        echo "$processor: $missing is not installed: install it, or leave $processor out with" \
             "PROCESSORS (a list such as PROCESSORS=\"nehalem core2\", or PROCESSORS=none)"
        failed=$((failed + 1))
        continue
    fi
    if ! cmake --preset "$processor" >/dev/null ||
        ! cmake --build --preset "$processor" --parallel "${BUILD_JOBS:-$jobs}"; then
        echo "$processor: the build failed"
        failed=$((failed + 1))
        continue
    fi
    test_build "$build"
    compare "$build" "${runner[@]}"
done
echo "processors: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
