#!/usr/bin/env bash
# counting_out_parallel: answers a counting-out file as one counting_out run does, with the work
# spread over many counting_out runs at once by GNU parallel, on this machine's cores or, with -S,
# on other machines that share no folder with it.
#
# How: counting_out --list reads the input, here, with the programs' own reader: it prints the
# rings a run would answer, each with its place, and ends with the message and status of a run.
# Each ring size is searched once, however often the file holds it. The rings go to parallel as
# records on its standard input, one record a job: a part of rings answered whole
# (counting_out -), or a range of steps answered for every ring still open
# (counting_out --steps FIRST-LAST). Ranges go out in order, each carrying the rings for which no
# range before it has reported a step; a ring's answer is the step of the earliest range that
# holds one, known once every range before it has ended. A coordinator (the Perl program below)
# writes the records as parallel reads them, reads the jobs' answers as they come (from the files
# parallel keeps a job's output in, named as each job ends, and a part's as it goes), prints each
# answer in file order as soon as it and all before it are known, shows the progress line, and
# ends as a run on the input would end: with the listing's message and status once every ring
# listed is answered, or at the first ring that no step works for, or at the first that a job
# failed to answer, with the reason.
#
# INT, TERM and HUP end parallel, which ends every job it started (its --termseq here, and on
# other machines its wrapper there, once their ssh is gone); the coordinator prints the answers
# already known, the work folder goes, and the driver ends by the same signal.
set -uo pipefail

name=counting_out_parallel
version=@PROJECT_VERSION@
max_step=2147483647
# With --lines alone, rings above this size are answered by ranges of steps: below it the process
# and parallel's start cost more than a ring's ranges save.
split_above=200000
split_given=0
# A range's work, in steps times the largest ring open (a step's test turns about half a lone
# ring; a walk of a table turns every count up to its largest open ring): a fraction of a second
# here, enough to keep parallel's start of a job small beside it. Over ssh each range is a login,
# so ranges there take more.
range_work=$((1 << 33))
remote_range_work=$((1 << 36))
# A range's width is a whole number of the lock-step searches' groups of steps.
range_multiple=4096
# Rings whose work (sizes squared) adds up to less than this go in one part: counting_out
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
the working directory, as one counting_out run does, with the work spread over
many counting_out runs at once by GNU parallel: ranges of steps for all rings
still open, or parts of rings answered whole.

Options:
  -j, --jobs SLOTS       job slots on each machine, as parallel takes them
                         (default: one per core)
  -S, --sshlogin LOGINS  other machines, as parallel takes them (: is this
                         one); each needs counting_out on its PATH
                         (or COUNTING_OUT there)
  --sshloginfile FILE    the machines listed in FILE, as parallel takes them
  --lines N              parts of N rings each, answered whole
  --split-above RING     rings up to RING in parts, four per job slot of about
                         the same work; larger rings by ranges of steps
                         (default: every ring by ranges of steps, or all in
                         one part when they add up to little work)
  --range-steps N        steps in each range (default: from the largest ring
                         still open)

Standard output, the message and the exit status are those of one counting_out
run on the whole file; 2 when the command line is refused. On a terminal,
standard error shows the progress.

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
    if ! [[ "$2" =~ ^[0-9]{1,10}$ ]] || [ "$((10#$2))" -lt "$3" ] ||
        [ "$((10#$2))" -gt "$max_step" ]; then
        refuse "$1 takes a count from $3 to $max_step; found \"$2\""
    fi
    echo "$((10#$2))"
}

# login_file NAME: the file parallel reads for --sshloginfile NAME ('.' and '..' are its own, a
# name not in the working directory is looked for in ~/.parallel) in login_path, refused when it
# cannot be read.
login_file() {
    local path="$1" why=
    case "$1" in
        .) path=/etc/parallel/sshloginfile ;;
        ..) path="${HOME:-}/.parallel/sshloginfile" ;;
        -) refuse "--sshloginfile takes a file; standard input carries the work here" ;;
        *) [ -e "$1" ] || [ ! -e "${HOME:-}/.parallel/$1" ] || path="${HOME:-}/.parallel/$1" ;;
    esac
    if [ ! -e "$path" ]; then
        why="No such file or directory"
    elif [ -d "$path" ]; then
        why="Is a directory"
    elif ! { : <"$path"; } 2>/dev/null; then
        why="Permission denied"
    fi
    if [ -n "$why" ]; then
        [ "$path" = "$1" ] || why="$path: $why"
        refuse "cannot read the login file \"$1\": $why"
    fi
    login_path="$path"
}

arguments=$#
parallel_options=()
logins=()
jobs_value=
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
                if [ "$arguments" -ne 1 ] || [ "$has_value" = 1 ]; then
                    refuse "$option takes no other argument"
                fi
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
                jobs_value="$value"
                ;;
            -S | --sshlogin | --sshloginfile)
                [ -n "$value" ] || refuse "$option takes a value; found nothing"
                if [ "$option" = --sshloginfile ]; then
                    login_file "$value"
                    logins+=("file:$login_path")
                else
                    logins+=("$value")
                fi
                parallel_options+=("$option" "$value")
                remote=1
                ;;
            --lines) lines="$(count_value "$option" "$value" 1)" || exit 2 ;;
            --split-above)
                split_above="$(count_value "$option" "$value" 0)" || exit 2
                split_given=1
                ;;
            --range-steps) range_steps="$(count_value "$option" "$value" 1)" || exit 2 ;;
        esac
        continue
    fi
    files=$((files + 1))
    [ "$files" -eq 1 ] || refuse "one input file at most; \"$argument\" is another"
    file="$argument"
done

# The counting_out that reads the input here: the one beside this script, else the one on the
# PATH. The jobs run COUNTING_OUT, or else the one on each machine's PATH, which on this machine
# finds the one beside this script first.
here="$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")"
reader=counting_out
[ -x "$here/counting_out" ] && reader="$here/counting_out"
export PATH="$here:$PATH"
job_program="${COUNTING_OUT:-counting_out}"
command -v "$reader" >/dev/null || {
    echo "$name: counting_out is neither beside it ($here) nor on the PATH" >&2
    exit 1
}
command -v parallel >/dev/null || {
    echo "$name: GNU parallel is not installed (Debian's parallel package)" >&2
    exit 1
}
command -v perl >/dev/null || {
    echo "$name: perl is not installed (GNU parallel needs it too)" >&2
    exit 1
}

# The input as counting_out is told to read it, and how its messages name it.
if [ "$files" -eq 0 ]; then
    as_given=()
    shown=brindaloo.in
elif [ "$file" = - ]; then
    as_given=(-)
    shown="(standard input)"
else
    as_given=(-- "$file")
    shown="$file"
fi

# slots_of LOGIN: the job slots parallel gives one login ("N/host", ":", "host"), for the parts'
# count; a host without N is given as many as this machine (parallel would count its cores).
slots_of() {
    local login="${1#@*/}"
    if [[ "$login" =~ ^([0-9]+)/ ]]; then
        echo "$((10#${BASH_REMATCH[1]}))"
    else
        echo "$local_slots"
    fi
}

# The job slots of the whole run, as far as the command line tells them: four parts a slot keep
# every slot busy while the parts' work evens out.
cores="$(nproc 2>/dev/null || echo 1)"
case "$jobs_value" in
    '' | 0) local_slots="$cores" ;;
    +*) local_slots=$((cores + 10#${jobs_value#+})) ;;
    -*) local_slots=$((cores - 10#${jobs_value#-})) ;;
    *%) local_slots=$((cores * ${jobs_value%%[.%]*} / 100)) ;;
    *) local_slots=$((10#$jobs_value)) ;;
esac
[ "$local_slots" -ge 1 ] || local_slots=1
slots=0
if [ "${#logins[@]}" -eq 0 ]; then
    slots="$local_slots"
else
    for entry in "${logins[@]}"; do
        if [[ "$entry" == file:* ]]; then
            login_list="$(grep -v -e '^[[:space:]]*#' -e '^[[:space:]]*$' "${entry#file:}" \
                2>/dev/null | tr '\n' ',')"
        else
            login_list="$entry"
        fi
        IFS=, read -r -a entry_logins <<<"$login_list"
        for login in "${entry_logins[@]}"; do
            [ -z "$login" ] || slots=$((slots + $(slots_of "$login")))
        done
    done
fi
[ "$slots" -ge 1 ] || slots="$local_slots"
[ "$remote" = 0 ] || range_work="$remote_range_work"

work="$(mktemp -d)"
children=()
# finish: ends what is left of the run (the listing, or the coordinator, which ends parallel and
# its jobs) and removes the work folder. They are sent TERM: a command started in the background
# ignores INT.
finish() {
    local pid
    for pid in "${children[@]}"; do kill -TERM "$pid" 2>/dev/null; done
    wait
    rm -rf "$work"
}
# on_signal SIGNAL: the run ends as the signal would have ended it, once nothing of it is left.
# shellcheck disable=SC2317  # called by the traps
on_signal() {
    trap '' INT TERM HUP
    finish
    trap - "$1" EXIT
    kill -s "$1" "$$"
}
trap finish EXIT
for signal in INT TERM HUP; do
    # shellcheck disable=SC2064  # the signal's name is fixed now
    trap "on_signal $signal" "$signal"
done
# Whether a closed output ends this run by SIGPIPE: not when it was started with SIGPIPE
# ignored, which a shell cannot undo; the answers' writer then says so, as counting_out does.
pipe_ignored=0
[[ "$(trap -p PIPE)" != *"''"* ]] || pipe_ignored=1

# The listing, in the background so that a signal that comes while it reads is taken at once.
"$reader" --list "${as_given[@]}" <&0 >"$work/list" 2>"$work/list.err" &
list_pid=$!
children=("$list_pid")
list_status=0
wait "$list_pid" || list_status=$?
children=()
if [ "$list_status" -gt 2 ]; then
    cat "$work/list.err" >&2
    echo "$name: $reader --list ended with status $list_status" >&2
    exit 1
fi

# The jobs, run by sh on whichever machine parallel chooses, with the program as $1; each reads
# the first line of its record ("@ all" or "@ FIRST-LAST"), and the rest goes to counting_out: a
# part answered whole, or a range of steps, whose lines go on only where they hold a step,
# numbered so that the coordinator knows the ring of each. Both end with a line of
# counting_out's status and the machine's name. A record with nothing in it (the one parallel
# may start when its input ends) is nothing to do.
# shellcheck disable=SC2016  # expanded by the job's shell
job='IFS=" " read -r mark task || exit 0
case "$task" in
    "") ;;
    all) "$1" -; echo "end $? ${PARALLEL_SSHHOST-}" ;;
    *) { "$1" --steps "$task" -; echo "end $? ${PARALLEL_SSHHOST-}"; } | grep -n -v -x none ;;
esac'

# The coordinator: reads the listing, writes the records to parallel, reads what the jobs print,
# writes the answers, shows the progress, and ends as a run would (its opening comment says how).
coordinator="$(cat <<'PERL'
use strict;
use warnings;
use Errno qw(EAGAIN EINTR EPIPE EWOULDBLOCK);
use Fcntl qw(F_GETFL F_SETFL O_NONBLOCK);
use File::Path ();
use List::Util ();
use POSIX qw(SIGHUP SIGINT SIGTERM SIG_BLOCK SIG_SETMASK WNOHANG sigprocmask);
use IO::Poll qw(POLLIN POLLOUT POLLPRI POLLERR POLLHUP);
use Time::HiRes qw(time);

# Settings as NAME=VALUE arguments: the listing (list, list_status, list_message), the input's
# name in messages (shown), the work folder (work) and parallel's files in it (joblog, jobs: the
# jobs' results, parallel_err), the layout (split_above, -1 for the default; lines; range_steps;
# range_work; range_multiple; slots; one_part_work) and pipe_ignored; then "--" and parallel's
# command line.
my %setting;
while (@ARGV && $ARGV[0] ne '--') {
    my ($name, $value) = shift(@ARGV) =~ /^([^=]*)=(.*)$/s or die("a setting without a value\n");
    $setting{$name} = $value;
}
shift(@ARGV);
my @parallel_command = @ARGV;

# A signal: parallel ends its jobs, and the answers known by then are written.
my ($stop_signal, $parallel_pid, $stop_new) = (undef, undef, 0);
my $driver = getppid();
for my $signal (qw(INT TERM HUP)) {
    $SIG{$signal} = sub {
        $stop_signal //= $signal;
        $stop_new = 1;
        kill('INT', $parallel_pid);
    };
}
$SIG{PIPE} = 'IGNORE';

# parallel, a child of this process, started first (it takes a moment to start), which also takes
# in the processes its jobs leave behind (Linux), so that they are reaped as soon as they end:
# parallel waits until the process group of every job it ends is gone, and where the system's
# first process reaps late, that wait would outlast the run.
eval { require 'syscall.ph'; syscall(&SYS_prctl, 36, 1, 0, 0, 0) };  # PR_SET_CHILD_SUBREAPER
pipe(my $jobs_input, my $to_jobs) or die("pipe: $!\n");
pipe(my $from_jobs, my $jobs_output) or die("pipe: $!\n");
# The signals wait while the child is made: before its exec it must not run this process's
# handlers.
my $ending_signals = POSIX::SigSet->new(SIGINT, SIGTERM, SIGHUP);
my $signals_before = POSIX::SigSet->new;
sigprocmask(SIG_BLOCK, $ending_signals, $signals_before);
$parallel_pid = fork() // die("fork: $!\n");
if ($parallel_pid == 0) {
    $SIG{$_} = 'DEFAULT' for qw(INT TERM HUP PIPE WINCH);
    sigprocmask(SIG_SETMASK, $signals_before);
    open(STDIN, '<&', $jobs_input) && open(STDOUT, '>&', $jobs_output)
        && open(STDERR, '>', $setting{parallel_err}) && exec(@parallel_command);
    POSIX::_exit(127);
}
sigprocmask(SIG_SETMASK, $signals_before);
close($jobs_input);
close($jobs_output);
for my $handle ($to_jobs, $from_jobs) {
    fcntl($handle, F_SETFL, fcntl($handle, F_GETFL, 0) | O_NONBLOCK);
}
my $NAME = 'counting_out_parallel';
my $MAX_STEP = 2147483647;
my $BLOCK = 1 << 16;  # parallel's block (--block)
# What is known of a ring size: still open, answered, no step works, or a job failed it.
my ($OPEN, $ANSWERED, $NO_STEP, $FAILED) = (0, 1, 2, 3);

# The rings: each size once (@ring), the case's size as an index into it ($cases), how many cases
# have each, and what is known of each. Packed, so that a table of 10^6 rings stays small.
my @ring;
my ($cases, $copies, $answers, $known) = ('', '', '', '');
my $case_count = 0;
{
    open(my $list, '<', $setting{list}) or die("$setting{list}: $!\n");
    my %index;
    local $/ = \(1 << 20);
    my $carry = '';
    while (defined(my $piece = <$list>)) {
        $piece = $carry . $piece;
        my $cut = rindex($piece, "\n") + 1;
        $carry = substr($piece, $cut);
        # Each line: the ring's size, then its place.
        for my $size (substr($piece, 0, $cut) =~ /^(-?\d+) /mg) {
            # While the sizes grow (a table), each is new: no index of them is needed.
            my $id;
            if (!%index && (!@ring || $size > $ring[-1])) {
                $id = push(@ring, 0 + $size) - 1;
            } else {
                %index = map { ($ring[$_] => $_) } 0 .. $#ring unless %index;
                $id = $index{$size} //= push(@ring, 0 + $size) - 1;
            }
            vec($cases, $case_count++, 32) = $id;
            vec($copies, $id, 32) = vec($copies, $id, 32) + 1;
        }
    }
    close($list);
}
my @failure;  # why a job failed a ring, by its index

# The layout: which ring sizes go in parts, answered whole, and which by ranges of steps.
my (@part_rings, @range_rings, @parts);
my $work_of = sub { my $size = $ring[$_[0]]; $size > 1 ? $size * $size : 0 };
if ($setting{split_above} < 0) {
    # A ring searched alone takes about its size squared; the rings of a file walked together
    # about ten times the square of the largest (their least steps reach some ten times it).
    my ($work, $largest) = (0, 0);
    for (@ring) {
        $work += $_ * $_ if $_ > 1;
        $largest = $_ if $_ > $largest;
    }
    $work = 10 * $largest * $largest if $work > 10 * $largest * $largest;
    if ($work < $setting{one_part_work}) { @parts = ([0 .. $#ring]) } else { @range_rings = (0 .. $#ring) }
} else {
    for my $id (0 .. $#ring) {
        if ($ring[$id] <= $setting{split_above}) { push @part_rings, $id } else { push @range_rings, $id }
    }
}
if ($setting{lines} > 0) {
    my @ids = @part_rings;
    push @parts, [splice(@ids, 0, $setting{lines})] while @ids;
} elsif (@part_rings) {
    # Parts of about the same work, in file order, four a job slot; one for little work.
    my $total = 0;
    $total += $work_of->($_) for @part_rings;
    my $count = $total < $setting{one_part_work} ? 1 : 4 * $setting{slots};
    my ($done, $part) = (0, []);
    for my $id (@part_rings) {
        push @$part, $id;
        $done += $work_of->($id);
        if ($done >= $total * (@parts + 1) / $count && @parts + 1 < $count) {
            push @parts, $part;
            $part = [];
        }
    }
    push @parts, $part if @$part;
}

# The records parallel has been given, by their job's number less 1: each a part or a range, its
# rings, the lines of answers read and, once the job has ended, its status.
my @records;
my ($next_part, $range_first) = (0, 2);
my @ranges;  # the range records in order, and the first of them not yet settled
my $next_settle = 0;
# The range rings still open as far as the reports go, and the text of them a record carries; a
# ring leaves once any range has reported a step for it.
# By index, packed: the number of the earliest range with a step (0: none yet), and that step.
my ($reported, $step_reported) = ('', '');
# The open rings are a packed string of their indexes (four bytes each), which the records still
# out share: a table of 10^6 rings has some of them at once.
my ($open, $open_text, $largest_open, $newly_reported) = (\pack('N*', @range_rings), undef, 0, 0);
my $refreshed = -1;  # when the open rings were last looked over
my $first_failure;

# Leaves the rings with a report out of the open rings and makes their text. It costs a pass over
# them: done once the reports since the last pass are a good share of them, or a moment has passed.
sub refresh_open {
    return if defined $open_text
        && ($newly_reported == 0
            || ($newly_reported * 32 < length $$open && time - $refreshed < 0.1));
    my @still = grep { !vec($reported, $_, 32) } unpack('N*', $$open);
    $largest_open = List::Util::max(1, @ring[@still]);
    ($open, $open_text) = (\pack('N*', @still), join("\n", @ring[@still]) . (@still ? "\n" : ''));
    ($newly_reported, $refreshed) = (0, time);
}

# The next record's text but its terminating 0, or undef when there is none to give.
sub next_record {
    return undef if $stop_new;
    if ($next_part < @parts) {
        my $ids = $parts[$next_part++];
        push @records, {range => 0, ids => $ids, got => 0, seq => @records + 1};
        return "@ all\n" . join("\n", @ring[@$ids]) . (@$ids ? "\n" : '');
    }
    return undef if !@range_rings || $range_first > $MAX_STEP;
    refresh_open();
    return undef unless length $$open;
    my $width = $setting{range_steps};
    if ($width == 0) {
        my $multiple = $setting{range_multiple};
        my $most = int(($setting{range_work} + $largest_open - 1) / $largest_open);
        # The least steps of rings lie within a few times their size: a range of a 32nd of the
        # largest ring's size leaves the job slots work to share. While it carries every ring
        # (the first ranges, which go out before any has reported) a range stays that narrow, so
        # that the reports that leave answered rings out of the ranges after them come soon; the
        # fewer rings a range carries, the wider it goes (and the cost of starting a job stays
        # small beside it), as far as a range's work allows.
        my $share = @range_rings / (length($$open) / 4);
        $width = $largest_open / 32 * ($share < 64 ? $share : 64);
        $width = $most if $width > $most;
        # A whole number of multiples, one at least (a range of tiny rings is tiny).
        $width = $width <= $multiple ? $multiple
               : int(($width + $multiple - 1) / $multiple) * $multiple;
    }
    my $first = $range_first;
    my $last = $first + $width - 1;
    $last = $MAX_STEP if $last > $MAX_STEP;
    $range_first = $last + 1;
    my $record = {range => 1, ids => $open, first => $first, last => $last, got => 0};
    push @records, $record;
    $record->{seq} = @records;
    push @ranges, $record;
    return "@ $first-$last\n" . $open_text;
}

# Standard output: the answers in file order, each as soon as it and all before it are known.
my ($next_case, $answered_cases, $steps_tried) = (0, 0, 0);
my $out = '';
my ($ending, $end_status);  # once the run's end is known: its message and status

sub answer {
    my ($id, $step) = @_;
    return if vec($known, $id, 8) != $OPEN;
    vec($answers, $id, 32) = $step;
    vec($known, $id, 8) = $ANSWERED;
    $answered_cases += vec($copies, $id, 32);
}

sub fail_ring {
    my ($id, $how, $why) = @_;
    return if vec($known, $id, 8) != $OPEN;
    vec($known, $id, 8) = $how;
    $failure[$id] = $why;
    $first_failure //= $why;
}

# The place the listing gives for case number (from 0).
sub place_of {
    my ($number) = @_;
    open(my $list, '<', $setting{list}) or return '?';
    my $line;
    while (defined($line = <$list>) && $number-- > 0) { }
    close($list);
    return defined $line && $line =~ / (\d+:\d+)$/ ? $1 : '?';
}

sub advance {
    return if defined $ending;
    while ($next_case < $case_count) {
        my $id = vec($cases, $next_case, 32);
        my $what = vec($known, $id, 8);
        last if $what == $OPEN;
        my $case = $next_case + 1;
        if ($what == $NO_STEP) {
            $ending = "counting_out: $setting{shown}:" . place_of($next_case)
                . ": case $case: no step up to $MAX_STEP leaves element 2 last\n";
            $end_status = 1;
            return;
        }
        if ($what == $FAILED) {
            $ending = "$NAME: case $case is not answered: $failure[$id]\n";
            $end_status = 1;
            return;
        }
        $out .= vec($answers, $id, 32) . "\n";
        ++$next_case;
    }
    if ($next_case == $case_count) {
        local $/;
        open(my $message, '<', $setting{list_message}) or die("$setting{list_message}: $!\n");
        $ending = <$message> // '';
        close($message);
        $end_status = $setting{list_status};
    }
}

# Why the job of a record failed: its first message, or how it ended, and where it ran.
sub job_reason {
    my ($seq, $how, $host) = @_;
    my $first;
    if (open(my $messages, '<', "$setting{jobs}/$seq.err")) {
        $first = <$messages>;
        close($messages);
        $first =~ s/\r?\n$// if defined $first;
    }
    my $why = defined $first && $first ne '' ? $first : $how;
    return defined $host && $host ne '' && $host ne ':' ? "on $host: $why" : $why;
}

# A record's job has ended: with counting_out's status and the machine's name, after printed
# lines (for a range; a part counts its answers), or (status undef) without saying so. A failure
# is told once parallel's job log has the job, which names the machine where it ran.
sub job_ended {
    my ($seq, $status, $host, $printed, $how) = @_;
    my $record = $records[$seq - 1];
    return if defined $record->{status};
    $record->{status} = $status // -1;
    my $count = $record->{range} ? length(${$record->{ids}}) / 4 : @{$record->{ids}};
    my $done = $record->{range} ? ($printed // 0) : $record->{got};
    return if $record->{status} == 0 && $done == $count;
    $stop_new = 1;
    $how //= $record->{status} == 0 ? "the job printed the answers of $done of $count rings"
           : defined $status ? "the job ended with status $status" : 'the job printed nothing';
    $record->{failure} = [$how, $host, $done];
    tell_failure($record) if $record->{logged};
}

# Why the job of a failed record failed, and the rings it leaves without an answer.
sub tell_failure {
    my ($record) = @_;
    my ($how, $host, $done) = @{delete $record->{failure}};
    my $why = job_reason($record->{seq}, $how, $host // $record->{host});
    if ($record->{range}) {
        $record->{why} = $why;
        return;
    }
    my $ids = $record->{ids};
    my $id = $ids->[$done];
    return unless defined $id;
    # A part that counting_out refused can only have found a ring that no step works for: the
    # file's reading was the listing's.
    if ($record->{status} == 1 && $why =~ /: case \d+: no step up to \d+ leaves element 2 last$/) {
        fail_ring($id, $NO_STEP, $why);
        ++$done;
    }
    fail_ring($ids->[$_], $FAILED, $why) for $done .. $#$ids;
}

# The ranges, in order, as far as every range before has ended: a ring open so far takes the step
# of the first that reports one; a failed range fails the rings it has not answered; past the
# last step, a ring still open has no step.
sub settle_ranges {
    while ($next_settle < @ranges) {
        my $record = $ranges[$next_settle];
        last if !defined $record->{status} || $record->{failure};
        my $seq = $record->{seq};
        # The rings it reported a step for, as the earliest range yet to have one.
        for my $id (@{$record->{hits} // []}) {
            answer($id, vec($step_reported, $id, 32)) if vec($reported, $id, 32) == $seq;
        }
        if (defined $record->{why}) {
            # What the failed job did not report is not known, and no range after it settles
            # anything.
            for my $id (@range_rings) { fail_ring($id, $FAILED, $record->{why}) }
        }
        $steps_tried = $record->{last};
        if ($record->{last} == $MAX_STEP) {
            for my $id (@range_rings) { fail_ring($id, $NO_STEP, '') }
        }
        delete $record->{ids};
        ++$next_settle;
    }
}

# A line of a record's job, as read from its results.
sub record_line {
    my ($record, $text) = @_;
    return if defined $record->{status};
    my $seq = $record->{seq};
    if ($text =~ /^end (\d+) ?(.*)$/) { return job_ended($seq, $1, $2) }
    my $id = $record->{ids}[$record->{got}];
    if (!defined $id || $text !~ /^[0-9]+$/) {
        return job_ended($seq, undef, undef, 0, "the job printed \"$text\"");
    }
    ++$record->{got};
    answer($id, $text);
}

# The whole results of a range's job: "NUMBER:STEP" for the rings of the record (by number) that
# hold a step in the range, then "NUMBER:end STATUS HOST". Read in one pass of a pattern: a stale
# range reports a step for most rings it carries.
sub range_results {
    my ($record, $text) = @_;
    my ($ids, $seq) = ($record->{ids}, $record->{seq});
    my $count = length($$ids) / 4;
    my @hits;
    # Every line but the last: a ring's number, then its step.
    my $end = rindex($text, "\n", length($text) - 2) + 1;
    my $good = $text =~ /\A(?:\d+:\d+\n)*\d+:end \d+/;
    while ($good && $text =~ /\G(\d+):(\d+)\n/gc) {
        if ($1 < 1 || $1 > $count) {
            $good = 0;
            last;
        }
        my $id = vec($$ids, $1 - 1, 32);
        my $before = vec($reported, $id, 32);
        next if $before && $before < $seq;
        ++$newly_reported unless $before;
        vec($reported, $id, 32) = $seq;
        vec($step_reported, $id, 32) = $2;
        push @hits, $id;
    }
    $record->{hits} = \@hits;
    if ($good && substr($text, $end) =~ /\A(\d+):end (\d+) ?(.*)\n\z/) {
        return job_ended($seq, $2, $3, $1 - 1);
    }
    # Not what a job prints: a job program of another kind, or a job cut short.
    for my $line (split(/\n/, $text)) {
        next if $line =~ /^(\d+):(\d+)$/ && $1 >= 1 && $1 <= $count;
        return job_ended($seq, undef, undef, 0, "the job printed \"$line\"")
            if $line !~ /^\d+:end /;
    }
    job_ended($seq, undef, undef, 0);
}

# The jobs that ended without their last line (a machine that cannot be reached, a job killed),
# from parallel's job log.
my $joblog_at = 0;
sub read_joblog {
    open(my $log, '<', $setting{joblog}) or return;
    seek($log, $joblog_at, 0);
    while (my $line = <$log>) {
        last unless $line =~ /\n$/;
        $joblog_at += length $line;
        my @field = split(/\t/, $line);
        next unless $field[0] =~ /^\d+$/ && @field >= 8;
        my ($seq, $host, $exit, $signal) = @field[0, 1, 6, 7];
        my $record = $records[$seq - 1];
        next unless defined $record;
        @$record{qw(logged host)} = (1, $host);
        if (!defined $record->{status} && ($exit != 0 || $signal != 0)) {
            job_ended($seq, undef, $host, 0, $signal ? "the job was killed by signal $signal"
                                                     : "the job ended with status $exit");
        }
        tell_failure($record) if $record->{failure};
    }
    close($log);
}

# The results of a record's job, read as far as they go: parallel writes each job's standard
# output to a file of its own, and names the file once the job has ended.
sub read_results {
    my ($record, $ended) = @_;
    return if defined $record->{status} || ($record->{range} && !$ended);
    my $results;
    if (!open($results, '<', "$setting{jobs}/$record->{seq}")) {
        job_ended($record->{seq}, undef, undef, 0) if $ended;
        return;
    }
    if ($record->{range}) {
        local $/;
        range_results($record, <$results> // '');
        close($results);
        return;
    }
    seek($results, $record->{read} // 0, 0);
    while (my $line = <$results>) {
        last if $line !~ /\n$/ && !$ended;
        $record->{read} += length $line;
        chomp($line);
        record_line($record, $line);
    }
    close($results);
    job_ended($record->{seq}, undef, undef, 0) if $ended && !defined $record->{status};
}

# The progress line, on standard error when it is a terminal, as counting_out shows its own.
my $terminal = -t STDERR;
my $term = $ENV{TERM} // '';
my $plain = $term eq '' || $term eq 'dumb';
my $to_terminal = -t STDOUT;
my $copied = -p STDOUT || -S STDOUT;
my ($shown, $columns) = (0, 80);
my $started = time;
my $next_show = $started + 1;
sub read_width {
    my $size = `stty size <&2 2>/dev/null` // '';
    $columns = $size =~ /^\d+ (\d+)/ && $1 > 0 ? $1 : 80;
}
if ($terminal) { read_width(); $SIG{WINCH} = \&read_width }
# Erases the line; blanks cover the two columns past it too, where the terminal may have echoed a
# typed ^C (the line stops three short of the width, so they never wrap).
sub erase {
    return unless $shown;
    syswrite(STDERR, $plain ? "\r" . (' ' x ($shown + 2)) . "\r" : "\r\033[K");
    $shown = 0;
}
sub show {
    return unless $terminal && time >= $next_show;
    $next_show = time + 0.25;
    my $text = "$answered_cases of $case_count rings answered";
    $text = "steps to $steps_tried tried, $text" if @range_rings && $steps_tried;
    my $line = "$NAME: $text";
    # Three columns short of the width: an echoed ^C and the cursor still fit on the line.
    my $room = $columns - 3 > 1 ? $columns - 3 : 1;
    $line = substr($line, 0, $room);
    my $before = $shown;
    $shown = length $line;
    my $blanks = $plain && $before > $shown ? ' ' x ($before - $shown) . "\r$line" : '';
    syswrite(STDERR, "\r$line" . ($plain ? $blanks : "\033[K"));
}

# Writes text to standard output, whole; false, with $! set, when it cannot.
sub put {
    my ($text) = @_;
    if ($shown && ($to_terminal || $copied)) {
        erase();
        $next_show = time + 0.25 if $copied;
    }
    while (length $text) {
        my $wrote = syswrite(STDOUT, $text);
        if (!defined $wrote) {
            next if $! == EINTR;
            if ($! == EAGAIN || $! == EWOULDBLOCK) {
                my $wait = IO::Poll->new;
                $wait->mask(\*STDOUT => POLLOUT);
                $wait->poll(1);
                next;
            }
            return 0;
        }
        substr($text, 0, $wrote, '');
    }
    return 1;
}

my ($pending, $input_open, $jobs_text, $last_tick, $next_unended) = ('', 1, '', 0, 0);
my @finished;  # the results files parallel has named, not yet read

# Writes what parallel's standard input takes of the records now, making the next one once a
# job slot is free for it: while parallel waits for a block of its input it starts no job and
# reaps none, and a record made later carries fewer rings that are answered already. Each record
# is padded with blanks before its 0 to one byte short of a whole number of parallel's blocks,
# and the first byte of the next follows it at once: parallel reads its input a block at a time
# and takes a record as whole once the next begins, so each record goes to a job as soon as it
# is written, and parallel holds no record back.
my $marker_sent = 0;  # the "@" that begins the next record has gone already
my $jobs_named = 0;   # jobs whose end parallel has told
my $no_more = 0;      # every record has been made
sub feed_parallel {
    while ($input_open) {
        if (!$no_more && length $pending < $BLOCK && @records - $jobs_named <= $setting{slots}) {
            my $record = next_record();
            if (defined $record) {
                my $blanks = -(length($record) + length("0\n") + 1) % $BLOCK;
                $pending .= substr($record, $marker_sent) . ' ' x $blanks . "0\n@";
                $marker_sent = 1;
                next;
            }
            $no_more = 1;
        }
        if ($pending eq '') {
            # The input's end, once every record is written.
            if ($no_more) {
                close($to_jobs);
                $input_open = 0;
            }
            return;
        }
        my $wrote = syswrite($to_jobs, $pending);
        if (defined $wrote) {
            substr($pending, 0, $wrote, '');
            next;
        }
        return if $! == EAGAIN || $! == EWOULDBLOCK || $! == EINTR;
        # parallel has gone: what it has started decides the rest.
        ($pending, $input_open, $stop_new) = ('', 0, 1);
        close($to_jobs);
    }
}

# Reaps a child (waiting for one when block is set): parallel, or a process this one has taken in.
my $parallel_ended = 0;
sub reap {
    my ($block) = @_;
    my $child = waitpid(-1, $block ? 0 : WNOHANG);
    $parallel_ended = 1 if $child == $parallel_pid;
    return $child;
}
my $output_failed;
advance();
while (!defined $ending || length $out) {
    if (length $out && !defined $output_failed) {
        if (!put($out)) {
            $output_failed = $!;
            last;
        }
        $out = '';
    }
    last if defined $ending;
    # The next records, as parallel takes them: small ones a few kilobytes together, since
    # parallel starts a job only once it holds a block of its input or the input's end.
    feed_parallel();
    my $poll = IO::Poll->new;
    $poll->mask($from_jobs => POLLIN);
    $poll->mask($to_jobs => POLLOUT) if $input_open && $pending ne '';
    # Asking for nothing that a pipe has, an error or hang-up alone wakes the poll.
    $poll->mask(\*STDOUT => POLLPRI) if $copied;
    $poll->poll(@finished ? 0 : 0.25);
    feed_parallel() if $input_open && $poll->events($to_jobs) & (POLLOUT | POLLERR | POLLHUP);
    # A closed pipe under standard output ends the run at once, as it ends counting_out.
    if ($copied && $poll->events(\*STDOUT) & (POLLERR | POLLHUP)) {
        $output_failed = EPIPE;
        last;
    }
    my $got = sysread($from_jobs, $jobs_text, 1 << 16, length $jobs_text);
    my $at_end = defined $got && $got == 0;  # once the results named so far are read too
    my $cut = rindex($jobs_text, "\n");
    if ($cut >= 0) {
        # Each named job frees a job slot: the next record goes out before its results are read.
        my @named = split(/\n/, substr($jobs_text, 0, $cut + 1, ''));
        push @finished, @named;
        $jobs_named += @named;
        feed_parallel();
    }
    # The results of the jobs that have ended, for a moment at most, so that new records go out
    # between them.
    my $results_until = time + 0.05;
    while (@finished && time < $results_until) {
        my ($seq) = shift(@finished) =~ m{/(\d+)$};
        read_results($records[$seq - 1], 1) if defined $seq && $records[$seq - 1];
        feed_parallel();
    }
    $at_end &&= !@finished;
    1 while reap(0) > 0;
    # A driver killed outright (KILL, which it cannot catch) leaves this process to end the run.
    if (!defined $stop_signal && getppid() != $driver) {
        ($stop_signal, $stop_new) = ('KILL', 1);
        kill('INT', $parallel_pid);
    }
    if ($at_end || time - $last_tick >= 0.25) {
        # The answers a part's job has written so far.
        for my $record (@records[$next_unended .. $#records]) {
            read_results($record, 0) unless $record->{range};
        }
        ++$next_unended while $next_unended < @records && defined $records[$next_unended]{status};
        read_joblog();
    }
    settle_ranges();
    advance();
    if (time - $last_tick >= 0.25) {
        $last_tick = time;
        show();
    }
    if ($at_end) {
        # Every job's messages are in by now.
        for my $record (@records) { tell_failure($record) if $record->{failure} }
        settle_ranges();
        advance();
    }
    if ($at_end && !defined $ending) {
        # parallel has ended with rings still open: interrupted, or it failed on its own.
        last if defined $stop_signal;
        my $why = $first_failure;
        if (!defined $why && open(my $messages, '<', $setting{parallel_err})) {
            while (my $line = <$messages>) {
                if ($line =~ /^parallel: (.*?)\r?$/) { $why = "parallel: $1"; last }
            }
            close($messages);
        }
        $ending = "$NAME: case " . ($next_case + 1) . ' is not answered: '
            . ($why // 'parallel ended before its answer') . "\n";
        $end_status = 1;
    }
}
# The jobs still running are no longer wanted: parallel ends them (INT ends it even while it
# starts, which TERM would not). What they left behind ends soon after, as parallel's wrapper on
# another machine ends its job once the ssh session has gone: a few seconds at most.
kill('INT', $parallel_pid) unless $parallel_ended;
until ($parallel_ended) { last if reap(1) < 0 }
my $deadline = time + 3;
while (time < $deadline) {
    my $child = reap(0);
    last if $child < 0;
    select(undef, undef, undef, 0.02) if $child == 0;
}
erase();
if (defined $output_failed) {
    if ($output_failed == EPIPE && !$setting{pipe_ignored}) {
        $SIG{PIPE} = 'DEFAULT';
        kill('PIPE', $$);
    }
    # The input's fault says where it is: it is the one told when standard output failed too.
    if ($setting{list_status} == 1) {
        local $/;
        open(my $message, '<', $setting{list_message});
        print STDERR <$message> // '';
    } else {
        $! = $output_failed;
        print STDERR "$NAME: cannot write standard output: $!\n";
    }
    exit 1;
}
if (defined $stop_signal) {
    # The driver can no longer remove the work folder when it was killed outright.
    File::Path::remove_tree($setting{work}) if $stop_signal eq 'KILL';
    exit 128 + {INT => 2, TERM => 15, HUP => 1, KILL => 9}->{$stop_signal};
}
print STDERR $ending;
exit $end_status;
PERL
)"

# Without --lines and --split-above, the coordinator chooses the layout (split_above -1).
layout_split=-1
[ "$split_given" = 0 ] && [ "$lines" -eq 0 ] || layout_split="$split_above"
perl -e "$coordinator" list="$work/list" list_status="$list_status" \
    list_message="$work/list.err" shown="$shown" work="$work" joblog="$work/joblog" \
    jobs="$work/jobs" \
    parallel_err="$work/parallel.err" \
    split_above="$layout_split" \
    lines="$lines" range_steps="$range_steps" range_work="$range_work" \
    range_multiple="$range_multiple" slots="$slots" one_part_work="$one_part_work" \
    pipe_ignored="$pipe_ignored" -- \
    parallel "${parallel_options[@]}" --pipe -N1 --block 65536 --block-timeout 1 --recstart @ \
    --recend '\n' \
    --results "$work/jobs/{#}" --files --joblog "$work/joblog" \
    --termseq TERM,200,TERM,100,TERM,50,KILL,25 -q sh -c "$job" sh "$job_program" &
coordinator_pid=$!
children=("$coordinator_pid")
status=0
wait "$coordinator_pid" || status=$?
# The coordinator ended by SIGPIPE: the run ends so too, once nothing of it is left.
if [ "$status" -eq $((128 + 13)) ]; then
    trap - EXIT
    finish
    trap - PIPE
    kill -s PIPE "$$"
fi
exit "$status"
