#!/usr/bin/env bash
# Stand-ins for other machines, for counting_out_parallel's -S without a second machine or an
# sshd: sourced by scripts/check-counting-parallel.sh and scripts/run-bench.sh.
#   make_standins FOLDER PROGRAM MACHINE...: makes, in FOLDER, each MACHINE's own /tmp
#   (FOLDER/machines/MACHINE, with its home and its bin holding PROGRAM as counting_out) and
#   FOLDER/standin, the stand-in for ssh, which an sshlogin names: "N/FOLDER/standin MACHINE".
# Each login is logged in FOLDER/logins and each session's id in FOLDER/sessions. Needs a mount
# namespace (unshare -m).
make_standins() {
    local folder="$1" program="$2" machine
    shift 2
    for machine in "$@"; do
        mkdir -p "$folder/machines/$machine/home" "$folder/machines/$machine/bin"
        cp "$program" "$folder/machines/$machine/bin/counting_out"
    done
    : >"$folder/logins"
    : >"$folder/sessions"
    # parallel runs the stand-in as "STANDIN MACHINE -- COMMAND...". It runs the command with sh,
    # as sshd runs it with the login shell, in a mount namespace in which /tmp is the machine's own
    # folder, with the environment of a fresh login and the machine's programs first on the PATH.
    # As with ssh, the command runs apart from the client, in a session of its own that ends once
    # the client has gone (as sshd ends a session whose connection has closed): ending the client
    # does not end the command, and what parallel's wrapper runs there must notice it.
    cat >"$folder/standin" <<EOF
#!/usr/bin/env bash
machine="\$1"
shift
[ "\${1-}" = -- ] && shift
echo "\$machine" >>"$folder/logins"
setsid "$folder/session" "\$\$" "$folder/machines/\$machine" "\$*" <&0 &
wait "\$!"
EOF
    # The session ends with the command's status, or once the client has gone (a watcher ends it
    # then), leaving the command behind.
    cat >"$folder/session" <<EOF
#!/usr/bin/env bash
echo "\$\$" >>"$folder/sessions"
unshare -m sh -c 'mount --bind "\$0" /tmp && cd /tmp/home &&
    exec env -i HOME=/tmp/home PATH=/tmp/bin:/usr/bin:/bin SHELL=/bin/sh LOGNAME=root USER=root \
    sh -c "\$1"' "\$2" "\$3" <&0 &
command=\$!
{ while kill -0 "\$1" 2>/dev/null; do sleep 0.05; done; kill -KILL "\$\$"; } </dev/null &
watcher=\$!
wait "\$command"
status=\$?
kill "\$watcher"
exit "\$status"
EOF
    chmod +x "$folder/standin" "$folder/session"
}
