#!/usr/bin/env bash
# Installs those Debian packages that a command of the project needs (scripts/debian-packages)
# and that are not installed yet, without a question; does nothing (and asks no package server)
# when all of them are there.
#
#   install-packages.sh COMMAND          run, test, bench, package, fuzz or ci
#   install-packages.sh --list COMMAND   prints the command's packages
set -euo pipefail

list=$(dirname "${BASH_SOURCE[0]}")/debian-packages

# The packages whose line in the list names the command.
packages_of() {
    local packages
    packages=$(awk -v command="$1" '!/^#/ { for (i = 2; i <= NF; ++i) if ($i == command) print $1 }' "$list")
    [ -n "$packages" ] || {
        echo "install-packages: no package in $list is for the command '$1'" >&2
        return 1
    }
    echo "$packages"
}

if [ "${1:-}" = --list ]; then
    packages_of "${2:-}"
    exit
fi
[ $# -eq 1 ] || {
    echo "usage: install-packages.sh [--list] COMMAND" >&2
    exit 2
}
packages=$(packages_of "$1")

missing=()
for package in $packages; do
    if [ "$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null)" != "install ok installed" ]; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -gt 0 ] || exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    # A Debian installed with a root password, or a minimal one, has no sudo.
    command -v sudo >/dev/null || {
        echo "install-packages: these packages are missing: ${missing[*]}; installing them needs root, and" \
            "there is no sudo here: run this command as root (su -), or as root apt-get install them first." >&2
        exit 1
    }
    as_root=(sudo)
fi
echo "Installing the missing packages: ${missing[*]}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}" </dev/null
