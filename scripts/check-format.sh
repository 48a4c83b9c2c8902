#!/usr/bin/env bash
# Checks that every C++ source of the tree is formatted as the checked-in .clang-format says.
# Ends with the line "format: N passed, N failed" (one for each file).
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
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
echo "format: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
