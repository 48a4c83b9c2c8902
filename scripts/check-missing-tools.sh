#!/usr/bin/env bash
# Runs the builds for other processors where no cross compiler and no qemu can be found, and
# checks that each says which package to install and counts as one failure, instead of failing in
# CMake.
#   check-missing-tools.sh NATIVE_BUILD_FOLDER
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bin="$(mktemp -d)"
trap 'rm -rf "$bin"' EXIT
# Every command on PATH but the cross compilers and the emulators, the first of each name, linked
# a folder at a time.
IFS=: read -ra dirs <<<"$PATH"
for dir in "${dirs[@]}"; do
    [ -d "$dir" ] || continue
    find "$dir" -mindepth 1 -maxdepth 1 ! -type d -perm /111 ! -name '*-linux-gnu-g++*' \
        ! -name 'qemu-*' -print0 | xargs -0 -r ln -s -t "$bin" 2>/dev/null
done
out="$(PATH="$bin" NATIVE_BUILD="$1" "$root/scripts/run-processor-tests.sh" aarch64 core2 2>&1)"
status=$?
fail=0
for line in "aarch64: aarch64-linux-gnu-g++ (package g++-aarch64-linux-gnu) is not installed" \
            "core2: qemu-x86_64 (package qemu-user) is not installed" \
            "processors: 0 passed, 2 failed, 0 skipped"; do
    grep -qF "$line" <<<"$out" || { echo "check-missing-tools: no \"$line\" in:"; fail=1; }
done
[ "$status" -ne 0 ] || { echo "check-missing-tools: the run did not fail"; fail=1; }
[ "$fail" -eq 0 ] || echo "$out"
exit "$fail"
