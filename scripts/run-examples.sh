#!/usr/bin/env bash
# Builds the programs (optimised, without the tests, in build/programs) and runs each on its
# example input in examples/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
cmake --preset programs >/dev/null
cmake --build --preset programs --parallel "$(nproc)" >/dev/null
bin="$root/build/programs"
run() {  # run FOLDER PROGRAM
    echo "== $2 in examples/$1"
    (cd "$root/examples/$1" && "$bin/$2")
}
run towers towers/tower_closure
run towers towers/tower_sorted
run counting counting/counting_out
