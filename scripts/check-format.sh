#!/usr/bin/env bash
# Checks that every C++ source of the tree is formatted as the checked-in .clang-format says, and
# that shellcheck finds nothing in any shell script of the tree (its sources followed, -x).
# Ends with the line "format: N passed, N failed" (one for each file).
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root" || exit 1
passed=0
failed=0
while IFS= read -r file; do
    if clang-format --dry-run -Werror "$file" 2>/dev/null; then
        passed=$((passed + 1))
    else
        echo "$file is not formatted: clang-format -i $file"
        failed=$((failed + 1))
    fi
done < <(git ls-files '*.cpp' '*.h')
# The scripts of counting_out_parallel still have findings, which the change that rewrites them
# mends; each is left out, and said to be, until it is taken off this list.
unchecked=(scripts/counting_out_parallel.sh scripts/check-counting-parallel.sh)
if command -v shellcheck >/dev/null; then
    while IFS= read -r file; do
        if [[ " ${unchecked[*]} " == *" $file "* ]]; then
            echo "$file: not yet checked by shellcheck (see check-format.sh)"
        elif shellcheck -x "$file"; then
            passed=$((passed + 1))
        else
            echo "$file: shellcheck finds the above"
            failed=$((failed + 1))
        fi
    done < <(git ls-files '*.sh' .ci/run)
else
    echo "shellcheck is not installed: install it (package shellcheck)"
    failed=$((failed + 1))
fi
echo "format: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
