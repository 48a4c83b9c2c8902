#!/usr/bin/env bash
# Builds the programs (optimised) and runs each on its example input in examples/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cmake --preset release -S "$root" >/dev/null
cmake --build --preset release --parallel >/dev/null
bin="$root/build/release"
run() {  # run FOLDER PROGRAM
    echo "== $2 in examples/$1"
    (cd "$root/examples/$1" && "$bin/$2")
}
run towers towers/tower_closure
run towers towers/tower_sorted
run counting counting/counting_out
