#!/usr/bin/env bash
# Installs a build into a temporary prefix and checks what lands where; then packs it with cpack
# (a Debian package and a tarball, in a temporary folder), checks the package's file list and runs
# lintian on it when lintian is installed. Installs nothing system-wide.
#   check-install.sh BUILD_FOLDER VERSION [hardened|unhardened]
# A build without the package's hardening (the sanitizer build's) may lack what lintian looks
# for in a hardened program; the default, hardened, accepts no such tag.
set -euo pipefail
build="$1"
version="$2"
hardening="${3:-hardened}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0
expect() {  # expect WHAT COMMAND...: fails the check, saying WHAT, unless COMMAND succeeds
    local what="$1"
    shift
    "$@" || { echo "check-install: $what" >&2; status=1; }
}

cmake --install "$build" --prefix "$work/prefix" >/dev/null
doc=share/doc/tallest-towers
for file in bin/tower_closure bin/tower_sorted bin/tower_explain bin/counting_out \
            bin/counting_out_parallel share/man/man1/tower_closure.1.gz \
            share/man/man1/tower_sorted.1.gz share/man/man1/tower_explain.1.gz \
            share/man/man1/counting_out.1.gz share/man/man1/counting_out_parallel.1.gz \
            "$doc/README.md" "$doc/DESIGN.md" "$doc/RESULTS.md" "$doc/changelog.gz" \
            "$doc/examples/towers/tolvane.in" "$doc/examples/counting/brindaloo.in"; do
    expect "cmake --install gives no $file" test -e "$work/prefix/$file"
done
# Every link of the installed documents to a file of their own leads to an installed file.
while IFS= read -r page; do
    while IFS= read -r target; do
        target="${target%%#*}"
        case "$target" in *://*|"") continue ;; esac
        expect "${page#"$work/prefix/"} links $target, which is not installed" \
            test -e "$(dirname "$page")/$target"
    done < <(grep -o '](\([^)]*\))' "$page" | sed -E 's/^\]\((.*)\)$/\1/')
done < <(find "$work/prefix/$doc" -name '*.md')
for program in tower_closure tower_sorted tower_explain counting_out counting_out_parallel; do
    expect "the installed $program does not say its version $version" \
        test "$("$work/prefix/bin/$program" --version)" = "$program $version"
done
# The installed counting_out_parallel runs the counting_out beside it.
if command -v parallel >/dev/null; then
    mkdir "$work/rings"
    cp "$work/prefix/$doc/examples/counting/brindaloo.in" "$work/rings/"
    expect "the installed counting_out_parallel does not print what counting_out prints" \
        test "$(cd "$work/rings" && "$work/prefix/bin/counting_out_parallel")" = \
        "$(cd "$work/rings" && "$work/prefix/bin/counting_out")"
fi

(cd "$build" && cpack -G "DEB;TGZ" -B "$work/packages" >/dev/null)
deb="$(ls "$work"/packages/*.deb)"
dpkg-deb -c "$deb" >"$work/contents"
for file in usr/bin/tower_closure usr/bin/tower_sorted usr/bin/tower_explain usr/bin/counting_out \
            usr/bin/counting_out_parallel usr/share/man/man1/tower_closure.1.gz \
            usr/share/man/man1/tower_sorted.1.gz usr/share/man/man1/tower_explain.1.gz \
            usr/share/man/man1/counting_out.1.gz usr/share/man/man1/counting_out_parallel.1.gz \
            "usr/$doc/README.md" "usr/$doc/DESIGN.md" "usr/$doc/RESULTS.md" \
            "usr/$doc/changelog.gz"; do
    expect "the Debian package holds no /$file" grep -q " \./$file\$" "$work/contents"
done
# lintian, pedantic and with its tags of information too (the hardening of the programs among
# them), finds nothing but the missing copyright file: the project's owner has not chosen a
# licence yet, and the package must not claim one before they do.
if command -v lintian >/dev/null; then
    lintian -I --pedantic --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1 || true
    accepted=' no-copyright-file$'
    if [ "$hardening" = unhardened ]; then
        accepted="$accepted| hardening-no-(bindnow|fortify-functions|relro|stackprotector) "
    fi
    others="$(grep -E '^[EWIPX]: ' "$work/lintian" | grep -v -E "$accepted" || true)"
    expect "lintian: $others" test -z "$others"
    expect "lintian gave no no-copyright-file, which the check expects until there is a licence" \
        grep -q ' no-copyright-file$' "$work/lintian"
else
    echo "check-install: lintian is not installed; the package is not linted" >&2
fi
expect "cpack made no tarball" compgen -G "$work/packages/*.tar.gz" >/dev/null
[ "$status" -eq 0 ] && echo "installed and packed: $(basename "$deb")"
exit "$status"
