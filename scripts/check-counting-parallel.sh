#!/usr/bin/env bash
# Checks counting_out_parallel against one counting_out run on the same files: the same standard
# output, the same message and the same exit status. One group of checks at a time:
#   parts      files of small rings, split as by default and in parts of one and two rings, that
#              end at their terminating 0, without it, with a fault part way, with white space
#              alone or with carriage returns; and many rings on every core
#   ranges     rings answered by ranges of steps: the least step in the first range, in a later
#              one, as the first and as the last step of a range; mixed with small rings, faults
#              and files without the terminating 0
#   arguments  the file named as the one argument, - for standard input, --help, --version and the
#              command lines that are refused
#   machines   over two stand-ins for other machines, which share no folder with this one
#              (skipped, with a word, where a mount namespace cannot be made)
#   check-counting-parallel.sh GROUP COUNTING_OUT_PARALLEL COUNTING_OUT
set -uo pipefail
group="$1"
built_parallel="$(readlink -f "$2")"
built_program="$(readlink -f "$3")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0
# The programs installed together in a folder of their own, where counting_out_parallel finds
# counting_out beside it; in the temporary folder, which the stand-ins do not see.
mkdir -p "$work/bin" "$work/run"
cp "$built_parallel" "$work/bin/counting_out_parallel"
cp "$built_program" "$work/bin/counting_out"
parallel_script="$work/bin/counting_out_parallel"
program="$work/bin/counting_out"
cd "$work/run"

# same LABEL INPUT [ARGUMENT...]: counting_out_parallel with the arguments, run on INPUT (printf's
# format) as brindaloo.in, prints what one counting_out run prints and ends with its status.
same() {
    local label="$1" input="$2" one=0 many=0
    shift 2
    printf "$input" >brindaloo.in
    "$program" >one.out 2>one.err || one=$?
    "$parallel_script" "$@" >many.out 2>many.err || many=$?
    if [ "$one" != "$many" ] || ! cmp -s one.out many.out || ! cmp -s one.err many.err; then
        echo "check-counting-parallel: $label, '$input' with $*: status $many against $one," \
             "or other output or messages:" >&2
        diff one.out many.out >&2
        diff one.err many.err >&2
        status=1
    fi
}

# expect LABEL STATUS OUT ERR COMMAND...: the command prints OUT and ERR and ends with STATUS.
expect() {
    local label="$1" want_status="$2" want_out="$3" want_err="$4" got=0
    shift 4
    "$@" >got.out 2>got.err || got=$?
    if [ "$got" != "$want_status" ] || [ "$(cat got.out)" != "$want_out" ] ||
        [ "$(cat got.err)" != "$want_err" ]; then
        echo "check-counting-parallel: $label: status $got against $want_status; output:" >&2
        cat got.out got.err >&2
        status=1
    fi
}

# Files of small rings: the answers, the faults counting_out finds, and their places.
small_inputs=(
    '1000\n134\n\n  \n20 35\n0\n'
    '5\n6\nabc\n7\n0\n'
    '5\n6 1\n7\n0\n'
    '5\n6\n7'
    '5 6 7'
    '5 6\n7 99999999999\n0\n'
    '5 6\n7\n\n\n8 9\n'
    '5-6+7 0junk'
    '5\n0\n7\nxyz\n'
    '2\r\n3\r\n4\r\n0\r\n'
    '5\r\n6\r\n7'
    '\xef\xbb\xbf5 0'
    ''
    '  \n\n'
)

case "$group" in
    parts)
        for input in "${small_inputs[@]}"; do
            same "parts as by default" "$input"
            same "parts of one ring" "$input" --lines 1
            same "parts of two rings" "$input" --lines 2 -j 3
        done
        # Many rings on every core, the largest last: little work, answered in one part; and rings
        # of more work than one part takes, in many, with a fault after some of them.
        same "many rings" "$(seq 2 400 | tr '\n' ' ')5000 4000 3000 0\n"
        same "rings in many parts" "$(seq 16000 16 17000 | tr '\n' ' ')0\n"
        same "rings in many parts, a fault among them" \
            "$(seq 16000 16 16500 | tr '\n' '\n')\nx\n$(seq 16501 16 17000 | tr '\n' ' ')0\n"
        ;;
    ranges)
        # The ring of 2000 leaves element 2 last first at step 1709: 1709 is in the first range
        # of 2000 steps, in the 47th of 37 steps, the first of a range of 569 (1709 = 2 + 3 * 569)
        # and the last of one of 427 (1709 = 1 + 4 * 427).
        for width in 2000 37 569 427; do
            same "a ring in ranges of $width steps" '2000 0\n' --split-above 1000 --range-steps "$width"
        done
        same "rings by default ranges" '40000 0' --split-above 1000
        mixed=(
            '7 2000 134 1500 5 0\n'
            '2000 1500 abc 0\n'
            '7 2000 1 0\n'
            '2000 1500\n'
            '1500\r\n2000\r\n8'
            '2000 -7 0 1500'
        )
        for input in "${mixed[@]}"; do
            same "small and large rings" "$input" --split-above 1000 --range-steps 53
        done
        # Every ring in ranges, rings of 0 or less in a part.
        same "every ring in ranges" '2 3 4 -5 134 0' --split-above 0 --range-steps 7
        ;;
    arguments)
        usage="Usage: counting_out_parallel [-j SLOTS] [-S LOGINS] [--sshloginfile FILE]
         [--lines N] [--split-above RING] [--range-steps N] [FILE]
       counting_out_parallel --help | --version"
        expect "--version" 0 "counting_out_parallel $(
            "$program" --version | cut -d' ' -f2)" "" "$parallel_script" --version
        "$parallel_script" --help >help.out 2>&1
        grep -qx 'See counting_out_parallel(1).' help.out && cmp -s <(head -n 3 help.out) \
            <(echo "$usage") || { echo "check-counting-parallel: --help:" >&2; cat help.out >&2; status=1; }
        awk 'length($0) >= 80 { exit 1 }' help.out ||
            { echo "check-counting-parallel: --help has lines of 80 columns or more" >&2; status=1; }
        refusals=(
            "unknown option \"--steps\"|--steps 2-5"
            "unknown option \"-k\"|-k"
            "one input file at most; \"b.in\" is another|a.in b.in"
            "--help takes no other argument|--help a.in"
            "--version takes no other argument|-j 2 --version"
            "--lines takes a value; found nothing|--lines"
            "--lines takes a count from 1 to 2147483647; found \"0\"|--lines 0"
            "--range-steps takes a count from 1 to 2147483647; found \"x\"|--range-steps=x"
            "--split-above takes a count from 0 to 2147483647; found \"2147483648\"|--split-above 2147483648"
            "-j takes a count of job slots, +N, -N or N%; found \"many\"|-jmany"
        )
        for row in "${refusals[@]}"; do
            # shellcheck disable=SC2086  # the arguments are words
            expect "refuses ${row#*|}" 2 "" "counting_out_parallel: ${row%%|*}
$usage" "$parallel_script" ${row#*|}
        done
        # The file named, standard input and the fixed name, each in its messages.
        mkdir -p data
        printf '5\n6\n7' >data/rings.in
        printf '134 0' >brindaloo.in
        end="input ends after case 3 without the terminating 0"
        expect "a named file" 1 "2
4
3" "counting_out: data/rings.in:3:2: $end" "$parallel_script" -j 2 data/rings.in
        expect "standard input" 1 "2
4
3" "counting_out: (standard input):3:2: $end" "$parallel_script" - <data/rings.in
        expect "a pipe" 1 "2
4
3" "counting_out: (standard input):3:2: $end" "$parallel_script" - < <(cat data/rings.in)
        expect "the fixed name" 0 "513" "" "$parallel_script"
        printf '8 0' >-x.in
        expect "a name that starts with a dash" 0 "11" "" "$parallel_script" -- -x.in
        expect "a missing file" 1 "" "counting_out: cannot open data/none.in: No such file or directory" \
            "$parallel_script" data/none.in
        expect "a folder" 1 "" "counting_out: cannot read data: Is a directory" \
            "$parallel_script" data
        ;;
    machines)
        if ! unshare -m true 2>/dev/null; then
            echo "check-counting-parallel: the stand-ins for other machines are skipped: a mount" \
                 "namespace cannot be made here (unshare -m)"
            exit 77
        fi
        # Each stand-in machine: its own /tmp, with its HOME and the programs installed in it.
        for machine in one two; do
            mkdir -p "$work/machines/$machine/home" "$work/machines/$machine/bin"
            cp "$built_program" "$work/machines/$machine/bin/counting_out"
        done
        # The stand-in for ssh, given to parallel as an sshlogin's command: parallel runs it as
        # "STANDIN MACHINE -- COMMAND...". It runs the command with sh, as sshd runs it with the
        # login shell, in a mount namespace in which /tmp is the machine's own folder, with the
        # environment of a fresh login and the machine's programs first on the PATH.
        cat >"$work/standin" <<EOF
#!/usr/bin/env bash
machine="\$1"
shift
[ "\${1-}" = -- ] && shift
echo "\$machine" >>"$work/logins"
exec unshare -m sh -c 'mount --bind "\$0" /tmp && cd /tmp/home &&
    exec env -i HOME=/tmp/home PATH=/tmp/bin:/usr/bin:/bin SHELL=/bin/sh LOGNAME=root USER=root \
    sh -c "\$1"' "$work/machines/\$machine" "\$*"
EOF
        chmod +x "$work/standin"
        logins="2/$work/standin one,2/$work/standin two"
        remote_inputs=(
            "$(seq 2 300 | tr '\n' ' ')$(seq 16000 16 17000 | tr '\n' ' ')0\n"
            '5\n6\n7 x 0\n'
            '5\n6\n7'
            '2\r\n3\r\n4\r\n0\r\n'
        )
        for input in "${remote_inputs[@]}"; do
            : >"$work/logins"
            same "over two stand-in machines" "$input" -S "$logins"
            # A part a job slot at most: four a slot, four slots.
            count="$(wc -l <"$work/logins")"
            if [ "$count" -gt 16 ]; then
                echo "check-counting-parallel: $count logins for '${input:0:20}...'" >&2
                status=1
            fi
            cat "$work/logins" >>"$work/every_login"
        done
        grep -qx one "$work/every_login" && grep -qx two "$work/every_login" ||
            { echo "check-counting-parallel: not every stand-in was used" >&2; status=1; }
        # A ring in ranges over the stand-ins, and the jobs really run there: without the
        # program on their PATH, a job fails and says so.
        same "a ring in ranges over two stand-in machines" '7 2000 134 0' -S "$logins" \
            --split-above 1000 --range-steps 101
        rm "$work/machines/two/bin/counting_out"
        printf '2000 0' >brindaloo.in
        if "$parallel_script" -S "$logins" --split-above 1000 --range-steps 101 \
            >many.out 2>many.err || ! grep -q '^counting_out_parallel: case 1 is not answered: ' \
            many.err; then
            echo "check-counting-parallel: a stand-in without counting_out did not fail:" >&2
            cat many.err >&2
            status=1
        fi
        ;;
    *)
        echo "check-counting-parallel: no group $group" >&2
        exit 2
        ;;
esac
[ "$status" -eq 0 ] && echo "counting_out_parallel gives what one run gives ($group)"
exit "$status"
