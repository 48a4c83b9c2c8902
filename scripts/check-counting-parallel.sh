#!/usr/bin/env bash
# Checks counting_out_parallel against one counting_out run on the same files: the same standard
# output, the same message and the same exit status; and how it meets a user. One group of checks
# at a time:
#   parts      files of small rings, split as by default and in parts of one and two rings, that
#              end at their terminating 0, without it, with a fault part way, with white space
#              alone or with carriage returns; and many rings on every core
#   ranges     rings answered by ranges of steps: the least step in the first range, in a later
#              one, as the first and as the last step of a range; mixed with small rings, faults
#              and files without the terminating 0; every ring of a table in ranges
#   repeats    files that hold ring sizes more than once: each size goes to the jobs once, and
#              every copy takes its answer, in file order
#   arguments  the file named as the one argument, - for standard input, --help, --version and the
#              command lines that are refused
#   order      a job held back by the test: the answers before its rings are written while it
#              waits, and the run ends as one counting_out run once it goes on
#   signals    runs in sessions of their own sent TERM, INT and HUP (to the driver and to its
#              process group) while a job is held or while the input is still being read: the
#              signal's status, the answers known by then, no message, no process of the session
#              left, the work folder gone; a closed output ends the run too
#   terminal   the progress line, and a Ctrl-C typed into a pseudo-terminal with echo on, at 20, 40
#              and 100 columns and with TERM=dumb: the line and the echoed ^C are erased
#   messages   a write failure with its reason, a login file that cannot be read, a job program
#              that cannot be run, a ring that no step works for (in a part and in ranges), as
#              counting_out says them
#   machines   over two stand-ins for other machines, which share no folder with this one: the
#              answers, a machine without counting_out, and a run ended while jobs run there
#              (skipped, with a word, where a mount namespace cannot be made)
#   check-counting-parallel.sh GROUP COUNTING_OUT_PARALLEL COUNTING_OUT
set -uo pipefail
# make_standins, the stand-ins for other machines.
# shellcheck source=scripts/standin-machines.sh
source "$(dirname "${BASH_SOURCE[0]}")/standin-machines.sh"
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
cd "$work/run" || exit 1

# same LABEL INPUT [ARGUMENT...]: counting_out_parallel with the arguments, run on INPUT (printf's
# format) as brindaloo.in, prints what one counting_out run prints and ends with its status.
same() {
    local label="$1" input="$2" many=0
    shift 2
    printf '%b' "$input" >brindaloo.in
    "$parallel_script" "$@" >many.out 2>many.err || many=$?
    like_one "$label, '$input' with $*" "$many" many.out many.err
}

# like_one LABEL STATUS OUT ERR: a run ended with STATUS and printed OUT and ERR (files), as one
# counting_out run on brindaloo.in does.
like_one() {
    local label="$1" many="$2" one=0
    "$program" >one.out 2>one.err || one=$?
    if [ "$one" != "$many" ] || ! cmp -s one.out "$3" || ! cmp -s one.err "$4"; then
        echo "check-counting-parallel: $label: status $many against $one, or other output or" \
             "messages:" >&2
        diff one.out "$3" >&2
        diff one.err "$4" >&2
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

# wait_for WHAT COMMAND...: waits until the command succeeds; a run that never gets there fails
# the check (after a minute) instead of hanging it.
wait_for() {
    local what="$1" tries=0
    shift
    until "$@"; do
        tries=$((tries + 1))
        if [ "$tries" -ge 1200 ]; then
            echo "check-counting-parallel: $what did not happen" >&2
            status=1
            return 1
        fi
        sleep 0.05
    done
}

# holds TEXT FILE: whether FILE holds TEXT (and a line end after it, unless it is empty).
holds() {
    [ "$(cat "$2")" = "$1" ]
}

# The job program the tests give through COUNTING_OUT: counting_out, with each record's arguments
# and rings logged in "records"; a record that holds the ring HOLD_RING (a range only from the
# step HOLD_FROM on) notes its arguments in "held" and waits until the file "release" exists.
mkdir -p "$work/tmp"
cat >"$work/bin/hold" <<EOF
#!/usr/bin/env bash
input="\$(cat)"
echo "\$* |" \$input >>"$work/records"
if [ -n "\${HOLD_RING-}" ] && grep -qx -- "\$HOLD_RING" <<<"\$input" &&
    { [ "\${1-}" != --steps ] || [ "\${2%-*}" -ge "\${HOLD_FROM:-0}" ]; }; then
    echo "\$*" >>"$work/held"
    until [ -e "$work/release" ]; do sleep 0.05; done
fi
exec "$program" "\$@" <<<"\$input"
EOF
chmod +x "$work/bin/hold"

# start_run ARGUMENT...: counting_out_parallel on brindaloo.in with the job program above, in the
# background in a session of its own (its process, the session's leader, in run_pid), taking INT
# as a command in the foreground takes it, its work folder in $work/tmp and its output in run.out
# and run.err.
start_run() {
    rm -f "$work/release" "$work/held"
    : >"$work/records"
    TMPDIR="$work/tmp" COUNTING_OUT="$work/bin/hold" env --default-signal=INT setsid \
        "$parallel_script" "$@" >run.out 2>run.err &
    run_pid=$!
}

# session_left SESSION: the processes left in the session; session_empty SESSION: whether none is.
session_left() {
    ps -o pid=,args= -s "$1"
}
# shellcheck disable=SC2317  # called by wait_for
session_empty() {
    [ -z "$(session_left "$1")" ]
}

# folder_empty FOLDER: whether the folder holds nothing.
# shellcheck disable=SC2317  # called by wait_for
folder_empty() {
    [ -z "$(ls -A "$1")" ]
}

# run_ended LABEL STATUS: waits for the run that start_run started and checks that it ended with
# STATUS, printed no message, and left no process in its session and no work folder.
run_ended() {
    local label="$1" want="$2" got=0 left
    # (Without the shell's word of how it ended.)
    { wait "$run_pid" || got=$?; } 2>/dev/null
    left="$(session_left "$run_pid")"
    if [ "$got" != "$want" ] || [ -s run.err ] || [ -n "$left" ] ||
        [ -n "$(ls -A "$work/tmp")" ]; then
        echo "check-counting-parallel: $label: status $got against $want; messages, processes" \
             "of the session and files left:" >&2
        cat run.err >&2
        echo "$left" >&2
        ls -A "$work/tmp" >&2
        status=1
    fi
    touch "$work/release"
}

# same_run LABEL: the run that start_run started, once released, ends as one counting_out run on
# brindaloo.in ends.
same_run() {
    local many=0
    touch "$work/release"
    wait "$run_pid" || many=$?
    like_one "$1" "$many" run.out run.err
}

# held_with_answers LABEL ANSWERS: waits until a job is held and the run has printed ANSWERS, the
# answers of every ring before the held one; they are all it prints while the job waits.
held_with_answers() {
    wait_for "$1: a job held" test -s "$work/held" &&
        wait_for "$1: the answers before the held ring" holds "$2" run.out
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
        # Small rings alone in ranges of the width they are given by default.
        same "small rings in default ranges" '2 3 8 3 0' --split-above 0
        # A table, every ring open in the first ranges and fewer in each after.
        same "a table in ranges" "$(seq 2 1000 | tr '\n' ' ')0\n" --split-above 0 --range-steps 300
        ;;
    arguments)
        usage="Usage: counting_out_parallel [-j SLOTS] [-S LOGINS] [--sshloginfile FILE]
         [--lines N] [--split-above RING] [--range-steps N] [FILE]
       counting_out_parallel --help | --version"
        expect "--version" 0 "counting_out_parallel $(
            "$program" --version | cut -d' ' -f2)" "" "$parallel_script" --version
        "$parallel_script" --help >help.out 2>&1
        if ! grep -qx 'See counting_out_parallel(1).' help.out ||
            ! cmp -s <(head -n 3 help.out) <(echo "$usage"); then
            echo "check-counting-parallel: --help:" >&2
            cat help.out >&2
            status=1
        fi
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
    repeats)
        # Each size once to the jobs (in the records the job program logs), every copy answered.
        repeats=(
            '30 40 30 50 40 30 0\n'
            '30\n30\n30\n0\n'
            '30 40 30 x 30 0\n'
            '7 2000 7 134 2000 134 0\n'
            "$(seq 2 150 | tr '\n' ' ')$(seq 150 -1 2 | tr '\n' ' ')0\n"
        )
        layouts=("" "--lines 1" "--split-above 0 --range-steps 50" "--split-above 100 --lines 2")
        for input in "${repeats[@]}"; do
            for layout in "${layouts[@]}"; do
                printf '%b' "$input" >brindaloo.in
                # shellcheck disable=SC2086  # the layout is words
                start_run $layout
                same_run "copies, '${input:0:24}' with $layout"
                # A record's rings, each once; and no ring in two parts.
                if awk -F'[|]' '{ n = split($2, r, " "); for (i = 1; i < n; ++i) {
                        if (seen[NR, r[i]]++ || ($1 !~ /steps/ && part[r[i]]++)) exit 1 } }' \
                        "$work/records"; then :; else
                    echo "check-counting-parallel: a size sent twice, '${input:0:24}' with" \
                         "$layout:" >&2
                    cat "$work/records" >&2
                    status=1
                fi
            done
        done
        # Copies before and after a pause of the writer of a pipe.
        printf '30 40 30 0' >brindaloo.in
        # shellcheck disable=SC2317  # called by expect
        paused() {
            { printf '30 40 '; sleep 0.3; printf '30 0'; } | "$parallel_script" -
        }
        expect "copies over a pipe with a pause" 0 "$("$program")" "" paused
        ;;
    order)
        # Parts of one ring: the part of 134 waits; the answers of 5, 6 and 7 are out meanwhile,
        # not 8's, which comes after it.
        printf '5 6 7 134 8 0' >brindaloo.in
        HOLD_RING=134 start_run --lines 1 -j 3
        held_with_answers "a part held" "2
4
3"
        same_run "a part held, then let go"
        # A ring in ranges: the ranges of 2000 from step 1011 wait, so its answer (1709) is not
        # known; 7's is out meanwhile, in its part and in the ranges over every ring.
        printf '7 2000 134 0' >brindaloo.in
        for layout in "--split-above 1000" "--split-above 0"; do
            # shellcheck disable=SC2086  # the layout is words
            HOLD_RING=2000 HOLD_FROM=1011 start_run $layout --range-steps 101
            held_with_answers "ranges held ($layout)" "3"
            same_run "ranges held, then let go ($layout)"
        done
        ;;
    signals)
        # A run ended while a job waits: the answers known by then, no more, for each signal to
        # the driver and to its process group (as a terminal sends it).
        printf '5 6 7 134 8 0' >brindaloo.in
        for signal in TERM INT HUP; do
            for target in driver group; do
                HOLD_RING=134 start_run --lines 1 -j 3
                held_with_answers "$signal to the $target" "2
4
3"
                if [ "$target" = driver ]; then kill -s "$signal" "$run_pid"; else
                    kill -s "$signal" -- "-$run_pid"; fi
                run_ended "$signal to the $target" "$((128 + $(kill -l "$signal")))"
                holds "2
4
3" run.out || { echo "check-counting-parallel: $signal: not the answers known" >&2; status=1; }
            done
        done
        # The driver killed outright: what it started ends the run all the same.
        HOLD_RING=134 start_run --lines 1 -j 3
        held_with_answers "KILL to the driver" "2
4
3"
        kill -s KILL "$run_pid"
        { wait "$run_pid"; } 2>/dev/null
        wait_for "the end of what a killed driver started" session_empty "$run_pid"
        wait_for "the work folder of a killed driver gone" folder_empty "$work/tmp"
        touch "$work/release"
        # While ranges of a ring run, and while the listing still waits for the input.
        printf '7 2000 134 0' >brindaloo.in
        HOLD_RING=2000 HOLD_FROM=1011 start_run --split-above 0 --range-steps 101
        held_with_answers "TERM to the group of ranges" "3"
        kill -s TERM -- "-$run_pid"
        run_ended "TERM to the group of ranges" 143
        mkfifo rings.fifo
        { printf '5 6 '; exec sleep 600; } >rings.fifo &
        writer=$!
        start_run rings.fifo
        # shellcheck disable=SC2016  # for eval
        wait_for "the listing reading a pipe" eval 'ps -o args= -s "$run_pid" | grep -q -- --list'
        kill -s HUP "$run_pid"
        run_ended "HUP while the input is read" 129
        kill "$writer"
        rm rings.fifo
        # A reader that goes away while a job waits: the closed pipe ends the run at once, as it
        # ends counting_out, without another answer to write.
        printf '5 134 6 0' >brindaloo.in
        rm -f "$work/release" "$work/held"
        # shellcheck disable=SC2016  # expanded by that shell
        TMPDIR="$work/tmp" COUNTING_OUT="$work/bin/hold" HOLD_RING=134 setsid bash -c \
            '{ "$0" --lines 1; echo "$?" >status.out; } | head -n 1 >head.out' \
            "$parallel_script" 2>run.err &
        run_pid=$!
        run_ended "a reader that goes away" 0
        if ! holds 2 head.out || ! holds 141 status.out; then
            echo "check-counting-parallel: a reader that goes away: $(cat head.out status.out)" >&2
            status=1
        fi
        ;;
    terminal)
        # The progress line on a terminal (standard error a pseudo-terminal with echo on, standard
        # output a file), then a Ctrl-C typed there while a job waits: status 130, and nothing
        # left on the screen, neither the line nor the echoed ^C; nothing of the run left.
        printf '5 6 7 134 8 0' >brindaloo.in
        for screen in "20 xterm" "40 xterm" "100 xterm" "40 dumb"; do
            read -r columns term <<<"$screen"
            rm -f "$work/release" "$work/held" keys.fifo screen.out
            mkfifo keys.fifo
            exec 7<>keys.fifo
            TMPDIR="$work/tmp" COUNTING_OUT="$work/bin/hold" HOLD_RING=134 script -q -e -c \
                "stty cols $columns rows 24; echo \$\$ >session.out; exec env TERM=$term \
                 '$parallel_script' --lines 1 -j 3 >run.out" /dev/null <&7 >screen.out &
            script_pid=$!
            if wait_for "the progress line at $columns columns" \
                grep -qs 'counting_out_p' screen.out; then
                printf '\003' >&7
            fi
            got=0
            wait "$script_pid" || got=$?
            exec 7>&-
            left="$(session_left "$(cat session.out)")"
            # The screen as a terminal shows it: a carriage return goes back to the line's start,
            # ESC [ K clears the rest of the line, other bytes are written over what is there.
            shown="$(perl -0777 -ne 'my @l = (""); my $c = 0;
                while (/\G(\r|\n|\e\[K|.)/gs) { my $b = $1;
                    if ($b eq "\r") { $c = 0 } elsif ($b eq "\n") { push @l, ""; $c = 0 }
                    elsif ($b eq "\e[K") { substr($l[-1], $c) = "" if length $l[-1] > $c }
                    else { $l[-1] .= " " x ($c - length $l[-1]) if $c > length $l[-1];
                        substr($l[-1], $c++, 1) = $b } }
                print join("\n", @l)' screen.out | tr -d ' ')"
            # Cut short of the width, where the line says how far the run has come.
            if [ "$columns" -ge 60 ] && ! grep -q ' of 5 rings answered' screen.out; then
                shown="(no count) $shown"
            fi
            if [ "$got" != 130 ] || [ -n "$shown" ] || [ -n "$left" ] || ! grep -q '\^C' screen.out
            then
                echo "check-counting-parallel: Ctrl-C at $columns columns, TERM=$term: status" \
                     "$got, the screen shows '$shown', processes left '$left'; the terminal:" >&2
                cat -A screen.out >&2
                status=1
            fi
            touch "$work/release"
            rm keys.fifo
        done
        ;;
    messages)
        # to_full COMMAND...: the command with its standard output a full disk.
        # shellcheck disable=SC2317  # called by expect
        to_full() {
            "$@" >/dev/full
        }
        printf '134 0' >brindaloo.in
        expect "a full disk" 1 "" \
            "counting_out_parallel: cannot write standard output: No space left on device" \
            to_full "$parallel_script"
        printf '134 x' >brindaloo.in
        expect "a full disk and a bad input: the input's message alone" 1 "" \
            'counting_out: brindaloo.in:1:5: case 2: expected a ring size, found "x"' \
            to_full "$parallel_script"
        usage="$("$parallel_script" --help | head -n 3)"
        mkdir -p logins.d
        for login in nofile.txt logins.d; do
            reason="No such file or directory"
            [ -d "$login" ] && reason="Is a directory"
            expect "a login file $login" 2 "" "counting_out_parallel: cannot read the login file \
\"$login\": $reason
$usage" "$parallel_script" --sshloginfile "$login"
        done
        # A job program that cannot be run is a job's failure, told with the shell's reason.
        printf '134 0' >brindaloo.in
        COUNTING_OUT="$work/none/counting_out" "$parallel_script" >got.out 2>got.err
        got=$?
        if [ "$got" != 1 ] || [ -s got.out ] || ! grep -q "^counting_out_parallel: case 1 is not \
answered: .*$work/none/counting_out: .*not found$" got.err; then
            echo "check-counting-parallel: a job program that is not there: status $got:" >&2
            cat got.out got.err >&2
            status=1
        fi
        # A ring that no step works for, as only the search finds: a job program that says so of
        # every ring of 8, in a part as counting_out says it, and in ranges as "none" for each.
        cat >"$work/bin/no-step" <<EOF
#!/usr/bin/env bash
input="\$(cat)"
if [ "\$1" = --steps ]; then
    paste -d' ' <(awk 'NF && \$1 != 0' <<<"\$input") <("$program" "\$@" <<<"\$input") |
        awk '{ print \$1 == 8 ? "none" : \$2 }'
    exit
fi
rings=\$(grep -vx 0 <<<"\$input" | grep -nx 8 | head -n 1 | cut -d: -f1)
[ -n "\$rings" ] || exec "$program" "\$@" <<<"\$input"
{ head -n "\$((rings - 1))" <<<"\$input"; echo 0; } | "$program" "\$@"
echo "counting_out: (standard input):\$rings:1: case \$rings: no step up to 2147483647 leaves \
element 2 last" >&2
exit 1
EOF
        chmod +x "$work/bin/no-step"
        printf '5 6 7 6\n  8 9 8 0' >brindaloo.in
        for layout in "--lines 3" "--split-above 0 --range-steps 1000000000" \
            "--split-above 6 --range-steps 1000000000"; do
            # shellcheck disable=SC2086  # the layout is words
            COUNTING_OUT="$work/bin/no-step" expect "no step, with $layout" 1 "2
4
3
4" "counting_out: brindaloo.in:2:3: case 5: no step up to 2147483647 leaves element 2 last" \
                "$parallel_script" $layout
        done
        ;;
    machines)
        if ! unshare -m true 2>/dev/null; then
            echo "check-counting-parallel: the stand-ins for other machines are skipped: a mount" \
                 "namespace cannot be made here (unshare -m)"
            exit 77
        fi
        # Each stand-in machine: its own /tmp, with its HOME and the programs installed in it,
        # and the stand-in for ssh that logs in to them.
        make_standins "$work" "$built_program" one two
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
        if ! grep -qx one "$work/every_login" || ! grep -qx two "$work/every_login"; then
            echo "check-counting-parallel: not every stand-in was used" >&2
            status=1
        fi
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
        # Where the job could not start and why: the machine and the shell's word there.
        got=0
        "$parallel_script" -S "1/$work/standin two" >got.out 2>got.err || got=$?
        if [ "$got" != 1 ] || [ -s got.out ] || ! grep -qx "counting_out_parallel: case 1 is not \
answered: on two: sh: [0-9]*: counting_out: not found" got.err; then
            echo "check-counting-parallel: a machine without counting_out: status $got:" >&2
            cat got.out got.err >&2
            status=1
        fi
        # A run ended while its job runs on a stand-in: parallel's wrapper there ends the job once
        # its session has gone, and nothing of the run is left there either.
        program_one="$work/machines/one/bin/counting_out"
        mv "$program_one" "$program_one.real"
        cat >"$program_one" <<'EOF'
#!/bin/sh
input="$(cat)"
touch /tmp/held
while [ ! -e /tmp/release ]; do sleep 0.05; done
printf '%s\n' "$input" | exec /tmp/bin/counting_out.real "$@"
EOF
        chmod +x "$program_one"
        : >"$work/sessions"
        TMPDIR="$work/tmp" env --default-signal=INT setsid "$parallel_script" \
            -S "1/$work/standin one" --split-above 0 --range-steps 101 >run.out 2>run.err &
        run_pid=$!
        wait_for "a job held on a stand-in" test -e "$work/machines/one/held"
        kill -s TERM "$run_pid"
        run_ended "TERM while a job runs on a stand-in" 143
        while read -r session; do
            left="$(session_left "$session")"
            if [ -n "$left" ]; then
                echo "check-counting-parallel: left on a stand-in: $left" >&2
                status=1
            fi
        done <"$work/sessions"
        ;;
    *)
        echo "check-counting-parallel: no group $group" >&2
        exit 2
        ;;
esac
[ "$status" -eq 0 ] && echo "counting_out_parallel gives what one run gives ($group)"
exit "$status"
