# shellcheck shell=bash
# Reading the counts of a test run from its log, and the reasons of its skipped tests; sourced by
# the test command's scripts.

# ctest_counts LOG: prints "PASSED FAILED SKIPPED" from ctest's last summary line in LOG and the
# list of the tests that did not run after it, or nothing when there is no summary. ctest counts a
# skipped test among those passed; here it counts only as skipped.
ctest_counts() {
    awk '
        /tests passed, [0-9]+ tests? failed out of [0-9]+/ {
            line = $0
            sub(/ tests? failed out of.*/, "", line)
            sub(/.* /, "", line)
            failed = line
            total = $0
            sub(/.*failed out of /, "", total)
            sub(/[^0-9].*/, "", total)
            summary = 1
            skipped = 0
            next
        }
        summary && /^[[:space:]]*[0-9]+ - .* \(Skipped(\)|: )/ { skipped++ }
        END { if (summary) print total - failed - skipped, failed, skipped }
    ' "$1"
}

# counts_of LOG: prints "PASSED FAILED SKIPPED" from the log's last "N passed, N failed" line
# (with ", N skipped" after it, or none skipped), or else from ctest's summary; "0 0 0" when there
# is neither.
counts_of() {
    local line counts
    line="$(grep -E "[0-9]+ passed, [0-9]+ failed(, [0-9]+ skipped)?$" "$1" | tail -n 1)"
    if [ -n "$line" ]; then
        echo "$line" | sed -E \
            -e 's/^(.*[^0-9])?([0-9]+) passed, ([0-9]+) failed, ([0-9]+) skipped$/\2 \3 \4/' \
            -e 's/^(.*[^0-9])?([0-9]+) passed, ([0-9]+) failed$/\2 \3 0/'
        return
    fi
    counts="$(ctest_counts "$1")"
    echo "${counts:-0 0 0}"
}

# with_skip_reasons BUILD: copies ctest's output from standard input to standard output, and once
# it has all come, gives each test in ctest's list of those that did not run the reason it was
# skipped, from the build's log of the run (Testing/Temporary/LastTest.log): the message of
# GoogleTest's skip, or else the last line the test printed (a script that exits with its skip
# status says why first).
with_skip_reasons() {
    awk -v logfile="$1/Testing/Temporary/LastTest.log" '
        held { rest[++count] = $0; next }
        $0 == "The following tests did not run:" { held = 1; rest[++count] = $0; next }
        { print; fflush() }
        END {
            while ((getline line < logfile) > 0) {
                if (line ~ /^[0-9]+\/[0-9]+ Test: /) {
                    test = line
                    sub(/\/.*/, "", test)
                    last = ""
                    message = ""
                    wanted = 0
                    output = 0
                } else if (line == "Output:") {
                    output = 1
                } else if (line == "<end of output>") {
                    output = 0
                    reason[test] = message != "" ? message : last
                } else if (output && line ~ /: Skipped$/) {
                    wanted = 1
                } else if (output && line != "" && line !~ /^-+$/) {
                    if (wanted && message == "") message = line
                    last = line
                }
            }
            for (i = 1; i <= count; i++) {
                line = rest[i]
                if (line ~ /^[[:space:]]*[0-9]+ - .* \(Skipped\)$/) {
                    test = line
                    sub(/^[[:space:]]*/, "", test)
                    sub(/ .*/, "", test)
                    why = ((test in reason) && reason[test] != "") ? reason[test] : "no reason given"
                    sub(/\(Skipped\)$/, "", line)
                    line = line "(Skipped: " why ")"
                }
                print line
            }
        }
    '
}
