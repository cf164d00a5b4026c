#!/usr/bin/env bash
# The real executable over data sources that cannot be opened, on a virtual screen: it shows its
# login prompt, which is answered (or cancelled) with keys, then its error box, and once the box
# is closed it ends with a non-zero status without ever having shown its main window.
#
#   start_failures.sh ORVELLA SQLITE_ODBC_DRIVER
set -euo pipefail

orvella=$1
driver=$2
for tool in xvfb-run xdotool; do
    command -v "$tool" >/dev/null || {
        echo "start_failures: $tool is missing (scripts/test installs it)" >&2
        exit 1
    }
done

# Inside the virtual screen: one start of the program, its prompt answered with `answer`
# ("password" or "cancel"); the exit status must be non-zero.
one_start() {
    local name=$1 answer=$2 pid status login box main
    "$orvella" >/dev/null 2>&1 &
    pid=$!
    login=$(timeout 20 xdotool search --sync --onlyvisible --name '^Вход в базу данных$' | head -n 1) || {
        echo "FAIL $name: no login prompt"
        kill "$pid" 2>/dev/null
        return 1
    }
    xdotool windowfocus --sync "$login"
    if [ "$answer" = cancel ]; then
        xdotool key Escape
    else
        xdotool type --delay 5 'not used'
        xdotool key Return
    fi
    box=$(timeout 20 xdotool search --sync --onlyvisible --name '^Orvella$' | head -n 1) || {
        echo "FAIL $name: no error box"
        kill "$pid" 2>/dev/null
        return 1
    }
    main=$(xdotool search --onlyvisible --name '^Orvella v0\.1$' | head -n 1 || true)
    xdotool windowfocus --sync "$box"
    xdotool key Return
    status=0
    timeout 20 tail --pid="$pid" -f /dev/null || {
        echo "FAIL $name: still running after its error box"
        kill "$pid" 2>/dev/null
        return 1
    }
    wait "$pid" || status=$?
    if [ -n "$main" ]; then
        echo "FAIL $name: the main window was shown"
        return 1
    fi
    if [ "$status" -eq 0 ]; then
        echo "FAIL $name: ended with status 0"
        return 1
    fi
    echo "PASS $name: error box, no main window, exit status $status"
}

if [ "${3:-}" = --inside ]; then
    folder=$4
    export ODBCSYSINI=$folder ODBCINI=$folder/odbc.ini
    # In the sanitized build: the X11 keyboard library that a real screen brings in reads a string
    # past its end through strndup, which the strict string checks report, and D-Bus keeps a block
    # at exit; neither is this program's (the offscreen suites check its own code).
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}strict_string_checks=0:detect_leaks=0"
    failed=0
    # No data source pk at all.
    : >"$ODBCINI"
    one_start "unknown data source" password || failed=1
    # pk names an inventory file that is not there (and must not be made).
    printf '[pk]\nDriver=%s\nDatabase=%s\nNoCreat=1\n' "$driver" "$folder/gone.sqlite" >"$ODBCINI"
    one_start "inventory file gone" password || failed=1
    # The person cancels the login prompt.
    one_start "login cancelled" cancel || failed=1
    # No font configuration to read ahead at start-up either: the start fails as it does with one.
    FONTCONFIG_FILE=$folder/no-fonts.conf one_start "inventory file gone, no font configuration" password || failed=1
    # pk names a driver library that is not there: the start-up's head start on it finds nothing.
    printf '[pk]\nDriver=%s\nDatabase=%s\nNoCreat=1\n' "$folder/libgone.so" "$folder/gone.sqlite" >"$ODBCINI"
    one_start "driver library gone" password || failed=1
    exit "$failed"
fi

folder=$(mktemp -d "${TMPDIR:-/tmp}/orvella-start.XXXXXX")
trap 'rm -rf "$folder"' EXIT
printf '[SQLite3]\nDriver=%s\n' "$driver" >"$folder/odbcinst.ini"
xvfb-run -a bash "$0" "$orvella" "$driver" --inside "$folder"
