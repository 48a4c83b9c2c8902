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
#   --reader       run the benchmark of the number reader instead (which times every bulk path
#                  this processor runs, whatever the target)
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
        *) args+=("$1") ;;
    esac
    shift
done
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_BENCHMARKS=ON \
    -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target "$program" --parallel 4 >/dev/null
"$build/bench/$program" "${args[@]}"
