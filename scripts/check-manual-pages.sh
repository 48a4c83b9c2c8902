#!/usr/bin/env bash
# Renders each manual page with groff's man macros and fails on any warning.
#   check-manual-pages.sh PAGE...
set -euo pipefail
status=0
for page in "$@"; do
    warnings="$(groff -man -Tutf8 -ww -z "$page" 2>&1)"
    if [ -n "$warnings" ]; then
        echo "$page:"
        echo "$warnings"
        status=1
    fi
done
exit "$status"
