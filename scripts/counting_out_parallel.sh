#!/usr/bin/env bash
# counting_out_parallel: answers brindaloo.in in the working directory as counting_out does, with
# the rings spread over many counting_out runs at once by GNU parallel (every core of this
# machine, or other machines with parallel's -S). Each ring is a case of its own, so the file is
# split at line boundaries into parts, each part answered in a folder of its own under the fixed
# name; the answers are put together in file order. Standard output and the exit status are those
# of one counting_out run on the whole file: on a fault, the answers before it and then one
# message, its case number (and line number, when the message has one) counted in the whole file.
#
#   counting_out_parallel [--lines N] [PARALLEL_OPTION...]
#     --lines N          lines of the file per part (default: the file's lines spread over four
#                        parts per job slot, at least one line each)
#     PARALLEL_OPTION    passed to parallel, for instance -j 8, or -S host1,host2 with
#                        --workdir ... (counting_out must then be on those machines' PATH)
# COUNTING_OUT names the program (default: counting_out beside this script, else on PATH).
set -uo pipefail
input=brindaloo.in
lines_per_part=0
parallel_options=()
while [ "$#" -gt 0 ]; do
    case "$1" in
        --lines)
            [ "$#" -ge 2 ] && [[ "$2" =~ ^[1-9][0-9]*$ ]] || {
                echo "counting_out_parallel: --lines takes a count of lines" >&2
                exit 2
            }
            lines_per_part="$2"
            shift 2
            ;;
        *) parallel_options+=("$1"); shift ;;
    esac
done
program="${COUNTING_OUT:-}"
if [[ "$program" == */* ]]; then
    program="$(readlink -f "$program" || echo "$program")"
elif [ -z "$program" ]; then
    here="$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")"
    if [ -x "$here/counting_out" ]; then program="$here/counting_out"; else program=counting_out; fi
fi
# A file that cannot be read as a whole is left to counting_out, which says why.
if [ ! -f "$input" ] || [ ! -r "$input" ]; then exec "$program"; fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
total_lines="$(awk 'END { print NR }' "$input")"
if [ "$lines_per_part" -eq 0 ]; then
    slots="$(parallel --number-of-cores 2>/dev/null || nproc)"
    lines_per_part=$(((total_lines + 4 * slots - 1) / (4 * slots)))
    [ "$lines_per_part" -ge 1 ] || lines_per_part=1
fi
# The parts: part/NNNNNNNNN/brindaloo.in, and in parts.txt each part's name and first line. A part
# ends only before a line with something other than white space and after another such line, so
# that no part of a file with any text is white space alone, which counting_out would take for an
# empty batch.
awk -v work="$work" -v per="$lines_per_part" -v name="$input" '
    function start_part() {
        ++parts
        part = sprintf("%09d", parts)
        system("mkdir -p \"" work "/part/" part "\"")
        file = work "/part/" part "/" name
        print part, NR >> (work "/parts.txt")
        taken = 0
        has_text = 0
    }
    NR == 1 { start_part() }
    /[^ \t\r\v\f]/ {
        if (taken >= per && has_text) { close(file); start_part() }
        has_text = 1
    }
    {
        print >> file
        ++taken
    }
    END { if (NR == 0) { start_part(); printf "" > file } }
' "$input"

# Every part answered in its own folder; its answers, messages and status kept there.
cut -d' ' -f1 "$work/parts.txt" |
    parallel "${parallel_options[@]}" --halt never \
        "cd '$work/part/{}' && { '$program' >stdout 2>stderr; echo \$? >status; }"

# The answers in file order. A part that ends at the terminating 0 (status 0) ends the run; one
# that runs out of numbers without it goes on to the next part, unless it is the last; any other
# fault ends the run with its message, counted in the whole file.
cases=0
part_count="$(awk 'END { print NR }' "$work/parts.txt")"
index=0
while read -r part first_line; do
    index=$((index + 1))
    folder="$work/part/$part"
    status="$(cat "$folder/status" 2>/dev/null || echo 1)"
    cat "$folder/stdout" || exit 1
    answers="$(awk 'END { print NR }' "$folder/stdout")"
    message="$(cat "$folder/stderr")"
    if [ "$status" -eq 0 ]; then
        exit 0
    fi
    if [ "$index" -lt "$part_count" ] &&
        [[ "$message" =~ ^counting_out:\ brindaloo\.in(:[0-9]+:[0-9]+)?:\ input\ ends\ after\ case\ [0-9]+\ without\ the\ terminating\ 0$ ]]; then
        cases=$((cases + answers))
        continue
    fi
    # The message with its case numbers and line number counted from the start of the file.
    printf '%s\n' "$message" | awk -v cases="$cases" -v lines="$((first_line - 1))" '
        {
            if (match($0, /^counting_out: brindaloo\.in:[0-9]+:/)) {
                head = "counting_out: brindaloo.in:"
                rest = substr($0, length(head) + 1)
                line = rest
                sub(/:.*/, "", line)
                $0 = head (line + lines) substr(rest, length(line) + 1)
            }
            out = ""
            while (match($0, /case [0-9]+/)) {
                out = out substr($0, 1, RSTART - 1) "case " (substr($0, RSTART + 5, RLENGTH - 5) + cases)
                $0 = substr($0, RSTART + RLENGTH)
            }
            print out $0
        }' >&2
    exit "$status"
done <"$work/parts.txt"
exit 1
