#!/usr/bin/env bash
# Installs a build into a temporary prefix and checks what lands where; then packs it with cpack
# (a Debian package and a tarball, in a temporary folder) and checks the package's file list.
# Installs nothing system-wide.
#   check-install.sh BUILD_FOLDER VERSION
set -euo pipefail
build="$1"
version="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0
expect() {  # expect WHAT COMMAND...: fails the check, saying WHAT, unless COMMAND succeeds
    local what="$1"
    shift
    "$@" || { echo "check-install: $what" >&2; status=1; }
}

cmake --install "$build" --prefix "$work/prefix" >/dev/null
for file in bin/tower_closure bin/tower_sorted bin/tower_explain bin/counting_out \
            share/man/man1/tower_closure.1 share/man/man1/tower_sorted.1 \
            share/man/man1/tower_explain.1 share/man/man1/counting_out.1 share/doc/tallest_towers/README.md \
            share/doc/tallest_towers/examples/towers/tolvane.in \
            share/doc/tallest_towers/examples/counting/brindaloo.in; do
    expect "cmake --install gives no $file" test -e "$work/prefix/$file"
done
for program in tower_closure tower_sorted tower_explain counting_out; do
    expect "the installed $program does not say its version $version" \
        test "$("$work/prefix/bin/$program" --version)" = "$program $version"
done

(cd "$build" && cpack -G "DEB;TGZ" -B "$work/packages" >/dev/null)
deb="$(ls "$work"/packages/*.deb)"
dpkg-deb -c "$deb" >"$work/contents"
for file in usr/bin/tower_closure usr/bin/tower_sorted usr/bin/tower_explain usr/bin/counting_out \
            usr/share/man/man1/tower_closure.1 usr/share/man/man1/tower_sorted.1 \
            usr/share/man/man1/tower_explain.1 usr/share/man/man1/counting_out.1; do
    expect "the Debian package holds no /$file" grep -q " \./$file\$" "$work/contents"
done
expect "cpack made no tarball" compgen -G "$work/packages/*.tar.gz" >/dev/null
[ "$status" -eq 0 ] && echo "installed and packed: $(basename "$deb")"
exit "$status"
