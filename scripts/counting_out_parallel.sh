#!/usr/bin/env bash
# counting_out_parallel: answers a counting-out file as one counting_out run does, with the work
# spread over many counting_out runs at once by GNU parallel, on this machine's cores or, with -S,
# on other machines that share no folder with it.
#
# How: the file is read once here, the way counting_out's reader reads it, up to its terminating 0
# or up to the first thing that is not a ring it would answer. Those rings are the work. Rings up
# to a size (--split-above) go into parts that parallel splits from one file of them, four parts
# per job slot (one, when they add up to little work), each ring's line padded with blanks in proportion to the work it takes, so that
# parallel's even split by bytes is an even split of work; each part reaches its machine on the
# job's standard input and is answered by one counting_out run. A larger ring is answered by ranges
# of its candidate steps (counting_out --steps), handed out in order over the job slots until one
# finds a step: the job slots then take nothing new and the ranges still running finish, so every
# range below the least success has finished, and the earliest range with a success holds the
# least step. Answers are printed in file order as soon as all before them are known.
#
# Where the file ends without its 0, or holds something counting_out refuses, one counting_out run
# here reads a copy of the file in which every ring already answered is turned into a ring that
# takes no time (the same bytes, the digits of each ring but its last turned to 0 and its last
# to 2): the answers after those rings, the message and the exit status are then that run's, its
# positions and case numbers those of the whole file.
set -uo pipefail

name=counting_out_parallel
version=@PROJECT_VERSION@
max_step=2147483647
# Rings above this size are split into ranges of steps: below it the process and parallel's
# start cost more than a ring's ranges save.
split_above=200000
# A range's work, in steps times the ring size (each step's test turns about half the ring): a
# fraction of a second here, enough to keep parallel's start of a job small beside it. Over ssh
# each range is a login, so ranges there take more.
range_work=$((1 << 33))
remote_range_work=$((1 << 36))
# A range's width is a whole number of the lock-step searches' groups of steps.
range_multiple=4096
# Small rings whose work (sizes squared) adds up to less than this go in one part: counting_out
# answers them together in a fraction of the time parallel takes to start a job for each of many
# parts.
one_part_work=$((1 << 32))

usage() {
    cat <<EOF
Usage: $name [-j SLOTS] [-S LOGINS] [--sshloginfile FILE]
         [--lines N] [--split-above RING] [--range-steps N] [FILE]
       $name --help | --version
EOF
}

help() {
    usage
    cat <<EOF

Answers FILE, standard input when FILE is -, or without FILE brindaloo.in in
the working directory, as one counting_out run does, with the rings spread over
many counting_out runs at once by GNU parallel. Rings above --split-above are
answered by ranges of their steps, spread over the job slots.

Options:
  -j, --jobs SLOTS       job slots on each machine, as parallel takes them
                         (default: one per core)
  -S, --sshlogin LOGINS  other machines, as parallel takes them (: is this
                         one); each needs counting_out on its PATH
                         (or COUNTING_OUT there)
  --sshloginfile FILE    the machines listed in FILE, as parallel takes them
  --lines N              parts of N rings each (default: four parts per job
                         slot, of about the same work, or one for little work)
  --split-above RING     the largest ring answered whole (default $split_above)
  --range-steps N        steps in each range of a larger ring (default: from
                         the ring size)

Standard output, the message and the exit status are those of one counting_out
run on the whole file; 2 when the command line is refused.

See $name(1).
EOF
}

# refuse REASON: the reason and the usage on standard error, and the status of a refused command
# line.
refuse() {
    printf '%s: %s\n' "$name" "$1" >&2
    usage >&2
    exit 2
}

# count_value OPTION VALUE LEAST: VALUE when it is a decimal count from LEAST to 2147483647.
count_value() {
    [[ "$2" =~ ^[0-9]{1,10}$ ]] && [ "$((10#$2))" -ge "$3" ] && [ "$((10#$2))" -le "$max_step" ] ||
        refuse "$1 takes a count from $3 to $max_step; found \"$2\""
    echo "$((10#$2))"
}

arguments=$#
parallel_options=()
lines=0
range_steps=0
remote=0
file=
files=0
options_end=0
while [ "$#" -gt 0 ]; do
    argument="$1"
    shift
    if [ "$options_end" = 0 ] && [[ "$argument" == -?* ]]; then
        option="$argument"
        value=
        has_value=0
        case "$argument" in
            --*=*) option="${argument%%=*}" value="${argument#*=}" has_value=1 ;;
            -j?* | -S?*) option="${argument:0:2}" value="${argument:2}" has_value=1 ;;
        esac
        case "$option" in
            --) options_end=1; continue ;;
            --help | --version)
                [ "$arguments" -eq 1 ] && [ "$has_value" = 0 ] ||
                    refuse "$option takes no other argument"
                if [ "$option" = --help ]; then help; else echo "$name $version"; fi
                exit
                ;;
            -j | --jobs | -S | --sshlogin | --sshloginfile | --lines | --split-above | \
                --range-steps) ;;
            *) refuse "unknown option \"$argument\"" ;;
        esac
        if [ "$has_value" = 0 ]; then
            [ "$#" -gt 0 ] || refuse "$option takes a value; found nothing"
            value="$1"
            shift
        fi
        case "$option" in
            -j | --jobs)
                [[ "$value" =~ ^([+-]?[0-9]+|[0-9]+(\.[0-9]+)?%)$ ]] ||
                    refuse "$option takes a count of job slots, +N, -N or N%; found \"$value\""
                parallel_options+=(-j "$value")
                ;;
            -S | --sshlogin | --sshloginfile)
                [ -n "$value" ] || refuse "$option takes a value; found nothing"
                parallel_options+=("$option" "$value")
                remote=1
                ;;
            --lines) lines="$(count_value "$option" "$value" 1)" || exit 2 ;;
            --split-above) split_above="$(count_value "$option" "$value" 0)" || exit 2 ;;
            --range-steps) range_steps="$(count_value "$option" "$value" 1)" || exit 2 ;;
        esac
        continue
    fi
    files=$((files + 1))
    [ "$files" -eq 1 ] || refuse "one input file at most; \"$argument\" is another"
    file="$argument"
done

# The counting_out run here, and the one the jobs run: COUNTING_OUT, or else here the one beside
# this script (else on the PATH) and in the jobs the one on each machine's PATH. The jobs on this
# machine find the one beside this script first.
here="$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")"
if [ -n "${COUNTING_OUT:-}" ]; then
    program="$COUNTING_OUT"
    job_program="$COUNTING_OUT"
else
    program=counting_out
    [ -x "$here/counting_out" ] && program="$here/counting_out"
    job_program=counting_out
    export PATH="$here:$PATH"
fi

# The input, and how counting_out is told to read it when it is left to say why it cannot.
if [ "$files" -eq 0 ]; then
    input=brindaloo.in
    shown=brindaloo.in
    as_given=()
elif [ "$file" = - ]; then
    input=-
    shown="(standard input)"
    as_given=(-)
else
    input="$file"
    shown="$file"
    as_given=(-- "$file")
fi
command -v parallel >/dev/null || {
    echo "$name: GNU parallel is not installed (Debian's parallel package)" >&2
    exit 1
}
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# An input that cannot be read is left to counting_out, which says why.
leave_to_counting_out() {
    rm -rf "$work"
    exec "$program" "${as_given[@]}"
}

# put COMMAND...: the command's output, which goes to standard output, must get there.
put() {
    "$@" 2>/dev/null && return
    echo "$name: cannot write standard output" >&2
    exit 1
}

# Standard input, a pipe and anything else that can be read only once is read to its end first.
if [ "$input" = - ] || { [ -r "$input" ] && [ ! -f "$input" ] && [ ! -d "$input" ]; }; then
    if [ "$input" = - ]; then cat; else cat -- "$input"; fi >"$work/input" 2>/dev/null ||
        leave_to_counting_out
    input="$work/input"
elif [ ! -f "$input" ] || [ ! -r "$input" ]; then
    leave_to_counting_out
fi

# The reading of the file, in Perl (which GNU parallel needs too), as counting_out's reader reads
# it: white space is blank, tab, line feed, carriage return, vertical tab and form feed; a number
# is an optional sign and digits, and ends at the first other byte, which starts what comes next.
#   scan INPUT SPLIT_ABOVE ONE_PART_WORK RINGS PLAN: the rings counting_out would answer, up to
#     the terminating 0 or to what it would not answer as a ring. RINGS gets the rings up to
#     SPLIT_ABOVE, a line each, padded with blanks in proportion to their work; PLAN a line for
#     each run of such rings ("S COUNT") and each larger ring ("L RING"), in file order, and then
#     "end" after the terminating 0 or "stop"; and last "one" when the work of the rings in RINGS
#     adds up to less than ONE_PART_WORK, else "many".
#   mask INPUT COUNT: the input on standard output with the digits of each of its first COUNT
#     numbers but the last turned to 0 and the last to 2.
reading='
use strict;
use warnings;
my ($mode, $path, @rest) = @ARGV;
open(my $in, "<:raw", $path) or die "$path: $!\n";
binmode STDOUT;
my $carry = "";
my $at_end = 0;
# The next piece of the input in which every number is whole: up to its last white space, or
# the rest at the end of the input; undef after that.
sub next_piece {
    return undef if $at_end;
    my $got = read($in, my $chunk, 1 << 20);
    die "$path: $!\n" unless defined $got;
    my $text = $carry . $chunk;
    if ($got == 0) {
        $at_end = 1;
        return $text;
    }
    my $cut = $text =~ /[ \t\n\r\x0b\x0c][^ \t\n\r\x0b\x0c]*\z/ ? $-[0] + 1 : 0;
    $carry = substr($text, $cut);
    return substr($text, 0, $cut);
}
if ($mode eq "mask") {
    my $left = $rest[0];
    while (defined(my $piece = next_piece())) {
        pos($piece) = 0;
        while ($left > 0 && $piece =~ /\G[ \t\n\r\x0b\x0c]*[+-]?([0-9]+)/gc) {
            my $after = pos($piece);
            substr($piece, $-[1], length($1)) = ("0" x (length($1) - 1)) . "2";
            pos($piece) = $after;
            --$left;
        }
        print $piece;
    }
    exit 0;
}
my ($split_above, $one_part_work, $rings_path, $plan_path) = @rest;
my (@small, @plan);
my $ending = "stop";
PIECE: while (defined(my $piece = next_piece())) {
    pos($piece) = 0;
    for (;;) {
        $piece =~ /\G[ \t\n\r\x0b\x0c]*/gc;
        last if pos($piece) == length($piece);
        last PIECE unless $piece =~ /\G([+-]?)0*([0-9]+)/gc;
        last PIECE if length($2) > 10;
        my $ring = $1 eq "-" ? -$2 : 0 + $2;
        last PIECE if $ring > 2147483647 || $ring < -2147483648 || $ring == 1;
        if ($ring == 0) {
            $ending = "end";
            last PIECE;
        }
        if ($ring > $split_above) {
            push @plan, "L $ring";
        } else {
            push @small, $ring;
            if (@plan && $plan[-1] =~ /^S (\d+)$/) {
                $plan[-1] = "S " . ($1 + 1);
            } else {
                push @plan, "S 1";
            }
        }
    }
}
# A ring takes work about its size squared: its least step is about its size, and each step
# turns about half the ring. The blanks add up to about a megabyte; a ring of more than a part
# of that gets a part of its own anyway, so its blanks stop at 64 kB.
my $total = 0;
$total += $_ > 1 ? $_ * $_ : 0 for @small;
my $unit = $total > (1 << 20) ? $total / (1 << 20) : 1;
open(my $rings, ">", $rings_path) or die "$rings_path: $!\n";
for (@small) {
    my $blanks = int(($_ > 1 ? $_ * $_ : 0) / $unit);
    print $rings $_, " " x ($blanks < (1 << 16) ? $blanks : 1 << 16), "\n";
}
close($rings) or die "$rings_path: $!\n";
open(my $plan, ">", $plan_path) or die "$plan_path: $!\n";
print $plan "$_\n" for @plan, $ending, $total < $one_part_work ? "one" : "many";
close($plan) or die "$plan_path: $!\n";
'
perl -e "$reading" scan "$input" "$split_above" "$one_part_work" "$work/rings" "$work/plan" \
    2>/dev/null ||
    leave_to_counting_out

# The jobs, run by sh on whichever machine parallel chooses, with the program as $1: a part of
# small rings on standard input, answered whole and followed by its status; a range of steps
# ($3) of a ring ($2), exiting 1 when it holds a success so that parallel starts no more.
part_job='{ cat; echo 0; } | "$1" -; echo "status $?"'
range_job='answer="$(echo "$2 0" | "$1" --steps "$3" -)" || exit 3; echo "$answer"; [ "$answer" = none ]'

# not_answered CASE WHY: the failure of a job that was to answer CASE.
not_answered() {
    echo "$name: case $1 is not answered: $2" >&2
    exit 1
}

# first_error FILE: the first line of a job's or of parallel's messages, or a word for none.
first_error() {
    local line=
    [ -s "$1" ] && IFS= read -r line <"$1"
    echo "${line:-the job printed nothing}"
}

# finish_from COUNT: counting_out's own run from the ring after the first COUNT on, with those
# turned into rings that take no time; its answers after them, its message and its status.
finish_from() {
    local line status=0
    perl -e "$reading" mask "$input" "$1" >"$work/masked" || exit 1
    "$program" - <"$work/masked" >"$work/rest" 2>"$work/message" || status=$?
    put tail -n "+$(($1 + 1))" "$work/rest"
    while IFS= read -r line || [ -n "$line" ]; do
        if [[ "$line" == *": (standard input):"* ]]; then
            line="${line%%": (standard input):"*}: $shown:${line#*": (standard input):"}"
        fi
        printf '%s\n' "$line"
    done <"$work/message" >&2
    exit "$status"
}

# The small rings, in parts: each part's answers in part/SEQ, ending in its status line.
small_answered=0
small_failure=
if [ -s "$work/rings" ]; then
    if [ "$lines" -gt 0 ]; then
        parts=(--pipe -N "$lines")
    elif [ "$(tail -n 1 "$work/plan")" = one ]; then
        parts=(--pipe -N "$max_step")
    else
        parts=(--pipe-part -a "$work/rings" --block -4)
    fi
    parallel "${parallel_options[@]}" "${parts[@]}" --results "$work/part/{#}" \
        -q sh -c "$part_job" sh "$job_program" <"$work/rings" >/dev/null 2>"$work/parallel.err"
    # The answers of the parts in order, up to the first part that did not end with status 0.
    : >"$work/small"
    for ((seq = 1; ; ++seq)); do
        answers="$work/part/$seq"
        [ -e "$answers" ] || break
        last="$(tail -n 1 "$answers")"
        sed '$d' "$answers" >>"$work/small"
        if [ "$last" != "status 0" ]; then
            small_failure="$answers"
            break
        fi
    done
    small_answered="$(wc -l <"$work/small")"
fi

# answer_large CASE RING: prints the least step of RING, its ranges spread over the job slots.
answer_large() {
    local width="$range_steps" work_per_range="$range_work" seq result first
    if [ "$width" -eq 0 ]; then
        [ "$remote" = 1 ] && work_per_range="$remote_range_work"
        width=$(((work_per_range + $2 - 1) / $2))
        width=$(((width + range_multiple - 1) / range_multiple * range_multiple))
    fi
    rm -rf "$work/range"
    awk -v width="$width" -v max="$max_step" 'BEGIN {
        for (first = 2; first <= max; first += width) {
            last = first + width - 1
            print first "-" (last < max ? last : max)
        }
    }' 2>/dev/null |
        parallel "${parallel_options[@]}" --halt soon,fail=1 --results "$work/range/{#}" \
            -q sh -c "$range_job" sh "$job_program" "$2" {} >/dev/null 2>"$work/parallel.err"
    # The earliest range that is not "none" holds the answer; all before it have finished.
    for ((seq = 1; ; ++seq)); do
        first=$((2 + (seq - 1) * width))
        if [ ! -e "$work/range/$seq" ]; then
            # No range after the last one that had none: only a search that ended at the last
            # step has an answer (counting_out's own run then says there is no step).
            [ "$first" -gt "$max_step" ] && return 3
            not_answered "$1" "$(first_error "$work/parallel.err")"
        fi
        result="$(cat "$work/range/$seq")"
        [ "$result" = none ] && continue
        [[ "$result" =~ ^[0-9]+$ ]] ||
            not_answered "$1" "steps from $first: $(first_error "$work/range/$seq.err")"
        echo "$result"
        return 0
    done
}

# The answers in file order, each run of small rings as soon as the larger ring before it is done.
cases=0
printed=0
while read -r kind value; do
    case "$kind" in
        S)
            end=$((printed + value))
            [ "$end" -le "$small_answered" ] || end="$small_answered"
            [ "$end" -gt "$printed" ] && put sed -n "$((printed + 1)),${end}p" "$work/small"
            cases=$((cases + end - printed))
            [ "$end" -eq "$((printed + value))" ] || {
                # A part that counting_out refused is the input's fault, and its own run says
                # so; any other failure is the job's.
                if [ -n "$small_failure" ] &&
                    grep -q '^[^:]*: (standard input):[0-9]*:[0-9]*: ' "$small_failure.err"; then
                    finish_from "$cases"
                fi
                not_answered "$((cases + 1))" \
                    "$(first_error "${small_failure:-$work/parallel}.err")"
            }
            printed="$end"
            ;;
        L)
            answer="$(answer_large "$((cases + 1))" "$value")"
            case "$?" in
                0) put echo "$answer" ;;
                3) finish_from "$cases" ;;
                *) exit 1 ;;
            esac
            cases=$((cases + 1))
            ;;
        end) exit 0 ;;
        stop) finish_from "$cases" ;;
    esac
done <"$work/plan"
exit 1
