#!/bin/sh
# Formats each manual page as man(1) does and fails on any warning groff gives.
set -eu
status=0
for page in "$@"; do
    warnings=$(groff -man -ww -z -Tutf8 "$page" 2>&1) || status=1
    if [ -n "$warnings" ]; then
        printf '%s:\n%s\n' "$page" "$warnings"
        status=1
    fi
done
exit "$status"
