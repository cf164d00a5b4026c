#!/usr/bin/env bash
# Prints the Debian 12 package sources this machine's apt already uses, one line each in the
# one-line sources.list form ("deb URI SUITE main"), as apt itself reads them from its
# configuration (sources.list and sources.list.d, either form): the main archive, its updates
# and its security updates, and nothing of other vendors. A throwaway Debian 12 root takes
# these, so the project names no package server of its own. Prints nothing and fails when the
# machine's apt has no Debian 12 source.
set -euo pipefail

command -v apt-get >/dev/null || exit 1
apt-get indextargets --no-release-info --format '$(TARGET_OF) $(REPO_URI) $(RELEASE) $(COMPONENT)' \
    'Created-By: Packages' 2>/dev/null |
    awk '$1 == "deb" && $3 ~ /^bookworm(-updates|-security)?$/ && $4 == "main" { print "deb " $2 " " $3 " main" }' |
    sort -u | grep .
