#!/usr/bin/env bash
# Builds the programs (optimised, without the tests, in build/programs) and runs each on its
# example input in examples/; counting_out_parallel too where GNU parallel is installed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
cmake --preset programs >/dev/null
cmake --build --preset programs --parallel "$(nproc)" >/dev/null
bin="$root/build/programs"
run() {  # run PROGRAM INPUT
    echo "== $(basename "$1") $2"
    "$@"
}
run "$bin/towers/tower_closure" examples/towers/tolvane.in
run "$bin/towers/tower_sorted" examples/towers/tolvane.in
run "$bin/towers/tower_explain" examples/towers/tolvane.in
run "$bin/counting/counting_out" examples/counting/brindaloo.in
if command -v parallel >/dev/null; then
    run "$bin/counting/counting_out_parallel" examples/counting/brindaloo.in
else
    echo "== counting_out_parallel skipped: it needs GNU parallel (package parallel)"
fi
