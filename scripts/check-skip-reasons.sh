#!/usr/bin/env bash
# Runs ctest on a small project of its own, whose tests pass, fail, and skip as GoogleTest skips
# (its message, then "[  SKIPPED ]") and as a script does (a line saying why, then its skip
# status), and checks what the test command's scripts make of the run (scripts/test-counts.sh):
# each skipped test listed with its reason, and the counts with the skipped ones apart.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/test-counts.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/project"
cat >"$work/project/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.20)
project(skips LANGUAGES NONE)
enable_testing()
add_test(NAME Passes COMMAND sh -c "echo fine")
add_test(NAME Fails COMMAND sh -c "echo broken; exit 1")
add_test(NAME SkippedLikeGoogleTest COMMAND sh -c
         "printf '%s\\n' 'a_test.cpp:12: Skipped' 'too slow & odd here' '' '[  SKIPPED ] A.B (0 ms)'")
set_tests_properties(SkippedLikeGoogleTest PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
add_test(NAME SkippedByItsStatus COMMAND sh -c "echo 'check: no namespace can be made'; exit 77")
set_tests_properties(SkippedByItsStatus PROPERTIES SKIP_RETURN_CODE 77)
add_test(NAME SkippedSilently COMMAND sh -c "exit 77")
set_tests_properties(SkippedSilently PROPERTIES SKIP_RETURN_CODE 77)
EOF
cmake -S "$work/project" -B "$work/build" >/dev/null || exit 1
(cd "$work/build" && ctest 2>&1) | with_skip_reasons "$work/build" >"$work/log"

fail=0
for line in "SkippedLikeGoogleTest (Skipped: too slow & odd here)" \
            "SkippedByItsStatus (Skipped: check: no namespace can be made)" \
            "SkippedSilently (Skipped: no reason given)"; do
    grep -qF -- "$line" "$work/log" || { echo "check-skip-reasons: no \"$line\""; fail=1; }
done
grep -q "(Skipped)$" "$work/log" && { echo "check-skip-reasons: a skip without its reason"; fail=1; }
for counts in "ctest_counts:1 1 3" "counts_of:1 1 3"; do
    got="$("${counts%%:*}" "$work/log")"
    [ "$got" = "${counts#*:}" ] ||
        { echo "check-skip-reasons: ${counts%%:*} gives \"$got\", not \"${counts#*:}\""; fail=1; }
done
printf 'stage one\n2 passed, 1 failed, 4 skipped\n' >"$work/summed"
[ "$(counts_of "$work/summed")" = "2 1 4" ] ||
    { echo "check-skip-reasons: counts_of misreads \"2 passed, 1 failed, 4 skipped\""; fail=1; }
printf 'format: 7 passed, 0 failed\n' >"$work/summed"
[ "$(counts_of "$work/summed")" = "7 0 0" ] ||
    { echo "check-skip-reasons: counts_of misreads \"format: 7 passed, 0 failed\""; fail=1; }
[ "$fail" -eq 0 ] || cat "$work/log"
exit "$fail"
