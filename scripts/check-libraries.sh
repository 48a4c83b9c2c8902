#!/usr/bin/env bash
# Checks that each program needs no shared library but the C library (and, where the build's
# processor has one, the loader's own): every run loads what a program needs, and a run of a
# small file lasts little longer than its start-up, which a C++ runtime loaded for nothing
# (libstdc++ and libm, or libgcc_s) makes several times as long.
#   check-libraries.sh BINARY...      exit 0 when every binary passes
set -euo pipefail
status=0
for binary in "$@"; do
    needed="$(objdump -p "$binary" | awk '$1 == "NEEDED" { print $2 }')"
    for library in $needed; do
        case "$library" in
            libc.so.*|ld-linux*) ;;
            *) echo "$(basename "$binary") needs $library"
               status=1 ;;
        esac
    done
done
exit "$status"
