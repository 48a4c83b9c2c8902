#!/usr/bin/env bash
# Builds the programs, their plain references and the benchmarks (optimised, build/bench) and runs
# the benchmark of the programs. Arguments go to it (--pairs N, --quick, --only TEXT, --null: timed
# runs' standard output to /dev/null), except:
#   --target NAME  the programs compute with the kernels of the kernel target NAME, as
#                  TALLEST_TOWERS_KERNEL_TARGET=NAME makes them, in place of the fastest this
#                  processor runs (which the variable, if set, names otherwise)
#   --avx2         the same as --target avx2: the paths a processor with AVX2 but without AVX-512
#                  takes
#   --baseline     --target sse4_1: the paths a processor without AVX2 takes (here SSE4.1)
#   --sse2         --target baseline: the x86-64 baseline alone
#   --million      also time the ring of 1,000,000, once alone and once over every core with
#                  counting_out_parallel (--million-pairs N: N such pairs)
#   --over-cores   also time every ring to 100,000 through counting_out_parallel on every core
#                  against one counting_out run (with --million, every ring to 1,000,000 too)
#   --reader       run the benchmark of the number reader instead (which times every bulk path
#                  this processor runs, whatever the target)
#   --standins     time every ring to 100,000 through counting_out_parallel over two stand-ins
#                  for other machines (scripts/standin-machines.sh), half the cores each, against
#                  one counting_out run, instead (--pairs N: N pairs, default 3; needs unshare -m)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/bench"
args=()
program=run_benchmarks
while [ "$#" -gt 0 ]; do
    case "$1" in
        --target)
            if [ "$#" -lt 2 ]; then
                echo "run-bench: --target takes the name of a kernel target" >&2
                exit 2
            fi
            export TALLEST_TOWERS_KERNEL_TARGET="$2"
            shift
            ;;
        --avx2) export TALLEST_TOWERS_KERNEL_TARGET=avx2 ;;
        --baseline) export TALLEST_TOWERS_KERNEL_TARGET=sse4_1 ;;
        --sse2) export TALLEST_TOWERS_KERNEL_TARGET=baseline ;;
        --reader) program=reader_bench ;;
        --standins) program=standins ;;
        *) args+=("$1") ;;
    esac
    shift
done

# standins [--pairs N]: the table over two stand-in machines, against one run on this one.
standins() {
    local pairs=3 work slots logins pair start one over one_fastest='' over_fastest=''
    [ "${1-}" != --pairs ] || pairs="$2"
    work="$(mktemp -d)"
    # shellcheck disable=SC2064  # the folder is fixed now
    trap "rm -rf '$work'" EXIT
    # shellcheck source=scripts/standin-machines.sh
    source "$root/scripts/standin-machines.sh"
    make_standins "$work" "$build/counting/counting_out" one two
    slots=$(($(nproc) / 2 > 0 ? $(nproc) / 2 : 1))
    logins="$slots/$work/standin one,$slots/$work/standin two"
    seq 2 100000 >"$work/rings.in"
    echo 0 >>"$work/rings.in"
    for ((pair = 1; pair <= pairs; ++pair)); do
        start=$EPOCHREALTIME
        "$build/counting/counting_out" "$work/rings.in" >"$work/one.out"
        one=$(echo "$EPOCHREALTIME - $start" | bc)
        start=$EPOCHREALTIME
        "$build/counting/counting_out_parallel" -S "$logins" "$work/rings.in" >"$work/over.out"
        over=$(echo "$EPOCHREALTIME - $start" | bc)
        cmp -s "$work/one.out" "$work/over.out" || { echo "run-bench: other bytes" >&2; return 1; }
        echo "pair $pair: one run $one s, over two stand-ins $over s" >&2
        if [ -z "$one_fastest" ] || [ "$(echo "$one < $one_fastest" | bc)" = 1 ]; then
            one_fastest=$one
        fi
        if [ -z "$over_fastest" ] || [ "$(echo "$over < $over_fastest" | bc)" = 1 ]; then
            over_fastest=$over
        fi
    done
    printf '| workload | one run | over two stand-ins (%s slots each) | speed-up |\n' "$slots"
    printf '|---|--:|--:|--:|\n'
    printf '| every ring to 100,000 | %.3f s | %.3f s | %.1fx |\n' "$one_fastest" \
        "$over_fastest" "$(echo "$one_fastest / $over_fastest" | bc -l)"
}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_BENCHMARKS=ON \
    -DBUILD_TESTING=OFF >/dev/null
if [ "$program" = standins ]; then
    cmake --build "$build" --target counting_out --parallel 4 >/dev/null
    standins "${args[@]}"
    exit
fi
cmake --build "$build" --target "$program" --parallel 4 >/dev/null
"$build/bench/$program" "${args[@]}"
