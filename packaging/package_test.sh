#!/usr/bin/env bash
# The Debian package, tested as an administrator meets it.
#
#   package_test.sh build BUILD_DIR PACKAGE_DIR   cpack -G DEB from the build folder into PACKAGE_DIR
#   package_test.sh contents PACKAGE_DIR          the files and fields of the package, and its
#                                                 set-up tool run from the unpacked files
#   package_test.sh install PACKAGE_DIR           a clean Debian 12 root: install, init, check,
#                                                 start from the menu entry, remove
#
# install needs root, mmdebstrap, unshare, Xvfb, xdotool and a Debian 12 source in this
# machine's apt configuration; without one of them it is skipped (exit 77) and says which. It
# contacts nothing but the package mirror that apt already uses here.
set -euo pipefail

skip() {
    echo "SKIPPED: $*"
    exit 77
}

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# The one .deb in the folder.
package_file() {
    local files=("$1"/*.deb)
    [ ${#files[@]} -eq 1 ] && [ -f "${files[0]}" ] || fail "expected one package in $1, found: ${files[*]}"
    echo "${files[0]}"
}

build() {
    local build_dir=$1 package_dir=$2
    rm -rf "$package_dir"
    mkdir -p "$package_dir"
    (cd "$build_dir" && cpack -G DEB -B "$package_dir")
    rm -rf "$package_dir/_CPack_Packages"
    package_file "$package_dir" >/dev/null
}

contents() {
    local deb listing field
    deb=$(package_file "$1")
    work=$(mktemp -d "${TMPDIR:-/tmp}/orvella-contents.XXXXXX")
    trap 'rm -rf "$work"' EXIT

    listing=$(dpkg-deb --contents "$deb" | awk '{print $NF}')
    for path in ./usr/bin/orvella ./usr/bin/orvella-setup \
        ./usr/share/orvella/schema/sqlite.sql ./usr/share/orvella/schema/mariadb.sql \
        ./usr/share/orvella/schema/sqlite-log.sql ./usr/share/orvella/schema/mariadb-log.sql \
        ./usr/share/applications/orvella.desktop ./usr/share/icons/hicolor/scalable/apps/orvella.svg \
        ./usr/share/metainfo/example.orvella.Orvella.metainfo.xml \
        ./usr/share/man/man1/orvella.1.gz ./usr/share/man/man1/orvella-setup.1.gz; do
        grep -qxF "$path" <<<"$listing" || fail "the package lacks $path"
    done

    field=$(dpkg-deb --field "$deb" Depends)
    for needed in libqt6widgets6 qt6-qpa-plugins libodbc2 libsqliteodbc fonts-liberation; do
        grep -qE "(^|, )$needed( |,|$)" <<<"$field" || fail "Depends lacks $needed: $field"
    done
    field=$(dpkg-deb --field "$deb" Recommends)
    for recommended in odbc-mariadb fonts-noto-color-emoji "xterm \\| x-terminal-emulator"; do
        grep -qE "(^|, )$recommended( |,|$)" <<<"$field" || fail "Recommends lacks $recommended: $field"
    done

    # No maintainer scripts: nothing runs on install or removal that could touch an account's data.
    dpkg-deb --control "$deb" "$work/control"
    for script in preinst postinst prerm postrm; do
        [ ! -e "$work/control/$script" ] || fail "the package has a $script script"
    done

    # The unpacked tool finds its schema beside itself and sets up an inventory (in ODBC files
    # of its own, whatever this machine's are).
    dpkg-deb --extract "$deb" "$work/root"
    export ODBCINI="$work/odbc.ini" ODBCSYSINI="$work" XDG_DATA_HOME="$work/data"
    "$work/root/usr/bin/orvella-setup" init
    "$work/root/usr/bin/orvella-setup" check | tee "$work/check.txt"
    grep -q "All 12 tables are there" "$work/check.txt" || fail "check did not report the twelve tables"
    echo "The package's files and fields are as expected."
}

# --- install -------------------------------------------------------------------------------

readonly suite=bookworm
readonly scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")/../scripts" && pwd)

# Runs a command in the root as the account alice, in namespaces of its own: its own /proc, and
# every process it starts ends with it.
as_alice() {
    unshare --mount --pid --fork --kill-child --mount-proc --root="$root" \
        setpriv --reuid=alice --regid=alice --init-groups \
        env -i HOME=/home/alice USER=alice LOGNAME=alice PATH=/usr/bin:/bin LANG=C.UTF-8 "$@"
}

# The same in the background (call it with &): the program it starts keeps the pid that $!
# gives, so that it can be stopped by that pid.
start_as_alice() {
    exec unshare --mount --mount-proc --root="$root" \
        setpriv --reuid=alice --regid=alice --init-groups \
        env -i HOME=/home/alice USER=alice LOGNAME=alice PATH=/usr/bin:/bin LANG=C.UTF-8 "$@"
}

as_root() {
    unshare --mount --pid --fork --kill-child --mount-proc --root="$root" \
        env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"
}

# The id of a shown window (the screen is the test's own, so every window on it is the
# program's) whose title or class matches the pattern; fails after a minute without one.
wait_for_window() {
    timeout 60 xdotool search --sync --onlyvisible "$1" "$2" | head -n 1 ||
        fail "no window with $1 '$2' appeared; the program's output:
$(cat "$work/program.log")"
}

bootstrap() {
    local deb=$1 log=$work/bootstrap.log
    echo "Making a clean Debian 12 root and installing the package in it as apt does (mmdebstrap)..."
    # The package is installed by apt inside the root, its recommendations included, while the
    # root still has its package lists.
    if mmdebstrap --mode=root --variant=apt --include=passwd \
        --customize-hook="copy-in $deb /tmp" \
        --customize-hook="chroot \"\$1\" env DEBIAN_FRONTEND=noninteractive apt-get install --yes \
            -o APT::Install-Recommends=true /tmp/$(basename "$deb")" \
        --customize-hook='rm -f "$1"/tmp/*.deb' \
        "$suite" "$root" "$work/sources.list" >"$log" 2>&1; then
        return 0
    fi
    tail -n 30 "$log"
    if grep -qE "unmet dependencies|held broken packages|Unable to correct problems" "$log"; then
        fail "the package cannot be installed on Debian 12"
    fi
    if grep -qE "Failed to fetch|Could not resolve|Temporary failure|Could not connect|Unable to connect|Connection failed|Connection timed out" "$log"; then
        skip "the package mirror of this machine's apt failed while the root was made"
    fi
    fail "mmdebstrap failed"
}

install_test() {
    local deb display exec_line login_window program
    deb=$(package_file "$1")
    [ "$(id -u)" -eq 0 ] || skip "a throwaway root needs root (chroot, mounts, namespaces)"
    for tool in mmdebstrap:mmdebstrap unshare:util-linux setpriv:util-linux Xvfb:xvfb xdotool:xdotool; do
        command -v "${tool%%:*}" >/dev/null || skip "${tool%%:*} is missing (Debian package ${tool#*:})"
    done
    unshare --mount --pid --fork --mount-proc true 2>/dev/null || skip "this machine cannot make namespaces"

    work=$(mktemp -d "${TMPDIR:-/tmp}/orvella-install.XXXXXX")
    root=$work/root
    xvfb_pid=""
    program_pid=""
    trap 'end_install_test' EXIT
    bash "$scripts/debian-sources.sh" >"$work/sources.list" ||
        skip "this machine's apt configuration has no Debian 12 package source"
    bootstrap "$deb"

    as_root useradd --create-home --shell /bin/sh alice

    echo "== orvella-setup init"
    as_alice orvella-setup init | tee "$work/init.txt"
    grep -q "Created the empty inventory /home/alice/.local/share/orvella/inventory.sqlite" "$work/init.txt" ||
        fail "init made no inventory"
    grep -q "All 12 tables are there" "$work/init.txt" || fail "init's check did not report the twelve tables"

    echo "== orvella-setup check"
    as_alice orvella-setup check | tee "$work/check.txt"
    grep -q "The data source pk connects (SQLite)" "$work/check.txt" || fail "pk does not connect"
    grep -q "All 12 tables are there with all their columns" "$work/check.txt" || fail "check found faults"

    echo "== The menu entry starts the program"
    exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/orvella.desktop" | head -n 1)
    [ -n "$exec_line" ] || fail "the menu entry has no Exec line"
    exec_line=${exec_line//%[a-zA-Z]/}
    # A screen of its own; the root's processes reach it through its abstract socket.
    Xvfb -displayfd 3 -nolisten tcp -ac -screen 0 1024x768x24 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 1 100); do
        [ -s "$work/display" ] && break
        sleep 0.1
    done
    [ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    display=":$(cat "$work/display")"
    export DISPLAY=$display
    start_as_alice DISPLAY="$display" sh -c "exec $exec_line" >"$work/program.log" 2>&1 &
    program_pid=$!
    # The login prompt: the SQLite driver takes any password.
    login_window=$(wait_for_window --class orvella)
    timeout 20 xdotool windowfocus --sync "$login_window" || fail "the login prompt did not take the keyboard focus"
    xdotool type --delay 20 "any"
    xdotool key Return
    program=$(wait_for_window --name '^Orvella v0\.1$')
    echo "The main window is shown: $(xdotool getwindowname "$program")"
    stop_program

    echo "== Removing the package"
    as_root dpkg --purge orvella
    [ ! -e "$root/usr/bin/orvella" ] || fail "the program is still installed"
    grep -q '^\[pk\]' "$root/home/alice/.odbc.ini" || fail "removing the package took alice's data source"
    [ -s "$root/home/alice/.local/share/orvella/inventory.sqlite" ] || fail "removing the package took the inventory"
    echo "Installed, set up, started and removed; the inventory and the data source stay."
}

stop_program() {
    if [ -n "$program_pid" ]; then
        kill -TERM "$program_pid" 2>/dev/null || true
        wait "$program_pid" 2>/dev/null || true
        program_pid=""
    fi
}

end_install_test() {
    stop_program
    if [ -n "$xvfb_pid" ]; then
        kill -TERM "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}

case "${1:-}" in
build) build "$2" "$3" ;;
contents) contents "$2" ;;
install) install_test "$2" ;;
*) fail "usage: package_test.sh build BUILD_DIR PACKAGE_DIR | contents PACKAGE_DIR | install PACKAGE_DIR" ;;
esac
