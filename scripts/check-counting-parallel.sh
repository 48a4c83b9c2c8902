#!/usr/bin/env bash
# Checks counting_out_parallel against one counting_out run on the same files: the same standard
# output, the same message and the same exit status, with parts of one line and of two (a part
# boundary at every line, and between the numbers of a line too few to split), on files that end
# at their terminating 0, without one, with a fault part way, with white space alone and with
# blank lines where a part would start.
#   check-counting-parallel.sh COUNTING_OUT
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export COUNTING_OUT="$(readlink -f "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
inputs=(
    '1000\n134\n\n  \n20 35\n0\n'
    '5\n6\nabc\n7\n0\n'
    '5\n6 1\n7\n0\n'
    '5\n6\n7\n'
    '5 6\n7 99999999999\n0\n'
    '5 6\n7\n\n'
    '5 6\n7\n\n\n8 9\n'
    '\n\n5\n\n\n6 1\n'
    '5\n0\n7\nxyz\n'
    '2\r\n3\r\n4\r\n0\r\n'
    ''
    '  \n\n'
)
status=0
cd "$work"
for input in "${inputs[@]}"; do
    for lines in 1 2; do
        printf "$input" >brindaloo.in
        one=0
        "$COUNTING_OUT" >one.out 2>one.err || one=$?
        many=0
        "$root/scripts/counting_out_parallel.sh" --lines "$lines" >many.out 2>many.err || many=$?
        if [ "$one" != "$many" ] || ! cmp -s one.out many.out || ! cmp -s one.err many.err; then
            echo "check-counting-parallel: parts of $lines lines of '$input': status $many" \
                 "against $one, or other output or messages:" >&2
            diff one.out many.out >&2
            diff one.err many.err >&2
            status=1
        fi
    done
done
# A missing file: counting_out's own message.
rm -f brindaloo.in
many=0
"$root/scripts/counting_out_parallel.sh" 2>many.err >many.out || many=$?
if [ "$many" != 1 ] || [ "$(cat many.err)" != \
    "counting_out: cannot open brindaloo.in: No such file or directory" ]; then
    echo "check-counting-parallel: a missing file gives status $many and '$(cat many.err)'" >&2
    status=1
fi
# Many rings on every core: the answers of one run.
for ring in $(seq 2 400) 5000 4000 3000; do echo "$ring"; done >brindaloo.in
echo 0 >>brindaloo.in
"$COUNTING_OUT" >one.out
"$root/scripts/counting_out_parallel.sh" >many.out || status=1
cmp -s one.out many.out || { echo "check-counting-parallel: many rings differ" >&2; status=1; }
[ "$status" -eq 0 ] && echo "counting_out_parallel gives the answers of one run"
exit "$status"
