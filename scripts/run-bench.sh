#!/usr/bin/env bash
# Builds the programs, their plain references and the benchmarks (optimised) and runs the
# benchmark of the programs. Arguments go to it (--pairs N, --quick, --only TEXT, --null: timed
# runs' standard output to /dev/null), except:
#   --avx2       build the programs without the AVX-512 kernels (build/bench-avx2): the paths a
#                processor with AVX2 but without AVX-512 takes
#   --baseline   build them without the AVX-512 and AVX2 kernels (build/bench-baseline): the paths
#                a processor without AVX2 takes (here SSE4.1)
#   --sse2       build them without the AVX-512, AVX2 and SSE4.1 kernels (build/bench-sse2): the
#                x86-64 baseline alone
#   --million    also time the ring of 1,000,000, once alone and once over every core with
#                counting_out_parallel (--million-pairs N: N such pairs)
#   --over-cores also time every ring to 100,000 through counting_out_parallel on every core
#                against one counting_out run (with --million, every ring to 1,000,000 too)
#   --reader     run the benchmark of the number reader instead
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/bench"
options=()
args=()
program=run_benchmarks
for arg in "$@"; do
    case "$arg" in
        --avx2) build="$root/build/bench-avx2"; options=(-DWITH_AVX512=OFF) ;;
        --baseline) build="$root/build/bench-baseline"; options=(-DWITH_AVX512=OFF -DWITH_AVX2=OFF) ;;
        --sse2)
            build="$root/build/bench-sse2"
            options=(-DWITH_AVX512=OFF -DWITH_AVX2=OFF -DWITH_SSE4_1=OFF)
            ;;
        --reader) program=reader_bench ;;
        *) args+=("$arg") ;;
    esac
done
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_BENCHMARKS=ON \
    -DBUILD_TESTING=OFF "${options[@]}" >/dev/null
cmake --build "$build" --target "$program" --parallel 4 >/dev/null
"$build/bench/$program" "${args[@]}"
