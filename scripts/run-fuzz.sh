#!/usr/bin/env bash
# Builds the libFuzzer targets (clang++, AddressSanitizer, UBSan) and runs them all at once, each
# for a bounded time; any finding fails the run and is kept in build/fuzz/findings/. Ends with the line
# "fuzz: N passed, N failed".
#   scripts/run-fuzz.sh [SECONDS_PER_TARGET] [TARGET...]     (default 60 s, every target; 0 skips)
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root" || exit 1
seconds="${1:-60}"
shift || true
if [ "$seconds" = 0 ]; then
    echo "fuzz: skipped (0 seconds)"
    exit 0
fi
cmake --preset fuzz >/dev/null &&
    cmake --build --preset fuzz --parallel "${BUILD_JOBS:-$(nproc)}" || exit 1
bin="$root/build/fuzz/tests/fuzz"
targets=("$@")
if [ "${#targets[@]}" -eq 0 ]; then
    for t in "$bin"/fuzz_*; do [ -x "$t" ] && targets+=("$(basename "$t")"); done
fi
findings="$root/build/fuzz/findings"
mkdir -p "$findings"
# Every target at once, each for the same seconds; then what each found, in order.
pids=()
for target in "${targets[@]}"; do
    case "$target" in
        fuzz_counting_out) seeds=counting ;;
        *) seeds=towers ;;
    esac
    # New corpus entries go to a scratch folder; the checked-in seeds stay as they are.
    work="$root/build/fuzz/corpus/$target"
    mkdir -p "$work"
    "$bin/$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
        -dict="$root/tests/fuzz/tokens.dict" -artifact_prefix="$findings/$target-" \
        -print_final_stats=1 "$work" "$root/tests/fuzz/corpus/$seeds" 2>"$work.log" &
    pids+=("$!")
done
passed=0
failed=0
for i in "${!targets[@]}"; do
    target="${targets[$i]}"
    log="$root/build/fuzz/corpus/$target.log"
    echo "== $target for ${seconds}s"
    if wait "${pids[$i]}"; then
        grep -E "^Done" "$log" || true
        passed=$((passed + 1))
    else
        tail -n 40 "$log"
        echo "$target: finding kept in $findings"
        failed=$((failed + 1))
    fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
