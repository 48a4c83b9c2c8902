# shellcheck shell=bash
# Reading the counts of a test run from its log; sourced by the test command's scripts.

# ctest_counts LOG: prints "PASSED FAILED" from ctest's summary line in LOG, or nothing when
# there is none.
ctest_counts() {
    local line f t
    line="$(grep -E "tests passed, [0-9]+ tests? failed out of [0-9]+" "$1" | tail -n 1)"
    [ -n "$line" ] || return 0
    f="$(echo "$line" | sed -E 's/.* ([0-9]+) tests? failed out of.*/\1/')"
    t="$(echo "$line" | sed -E 's/.*failed out of ([0-9]+).*/\1/')"
    echo "$((t - f)) $f"
}

# counts_of LOG: prints "PASSED FAILED" from the log's last "N passed, N failed" line, or else
# from ctest's summary line; "0 0" when there is neither.
counts_of() {
    local line counts
    line="$(grep -E "[0-9]+ passed, [0-9]+ failed$" "$1" | tail -n 1)"
    if [ -n "$line" ]; then
        echo "$line" | sed -E 's/^(.*[^0-9])?([0-9]+) passed, ([0-9]+) failed$/\2 \3/'
        return
    fi
    counts="$(ctest_counts "$1")"
    echo "${counts:-0 0}"
}
