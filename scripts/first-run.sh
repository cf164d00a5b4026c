#!/usr/bin/env bash
# First-run set-up: an empty SQLite inventory in the user's data folder and the user data source
# "pk" that the program opens, pointing at it.
#
# Does nothing when a data source "pk" already exists (user's or system's, as ODBC finds them,
# ODBCINI and ODBCSYSINI included): the program then uses that one. Never overwrites a data source
# or a database file; running it again changes nothing.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
schema="$here/../schema/sqlite.sql"

data_dir="${XDG_DATA_HOME:-$HOME/.local/share}/orvella"
database="$data_dir/inventory.sqlite"
# The files unixODBC itself reads: it finds the user's file through ODBCINI or the home folder of
# the account (not $HOME), the system's through ODBCSYSINI or /etc.
user_ini="${ODBCINI:-$HOME/.odbc.ini}"
system_ini="${ODBCSYSINI:-/etc}/odbc.ini"
if command -v odbcinst >/dev/null; then
    user_ini=$(odbcinst -j | sed -n 's/^USER DATA SOURCES\.*: *//p')
    system_ini=$(odbcinst -j | sed -n 's/^SYSTEM DATA SOURCES\.*: *//p')
fi

# The SQLite ODBC driver by absolute path: a bare file name makes unixODBC report a misleading
# "Data source name not found".
driver=""
for candidate in $(dpkg -L libsqliteodbc 2>/dev/null | grep '/libsqlite3odbc\.so$' || true) \
    /usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so; do
    if [ -f "$candidate" ]; then
        driver=$candidate
        break
    fi
done
if [ -z "$driver" ]; then
    echo "first-run: the SQLite ODBC driver is missing (Debian package libsqliteodbc)." >&2
    exit 1
fi

# A section [pk] in an ini file (ODBC compares data source names without regard to case).
has_pk_section() {
    [ -f "$1" ] && grep -qiE '^[[:space:]]*\[pk\][[:space:]]*$' "$1"
}

if { command -v odbcinst >/dev/null && odbcinst -q -s -n pk >/dev/null 2>&1; } ||
    has_pk_section "$user_ini" || has_pk_section "$system_ini"; then
    echo "The data source pk already exists; nothing changed."
    odbcinst -q -s -n pk 2>/dev/null || true
    exit 0
fi

if [ -e "$database" ]; then
    echo "Keeping the existing inventory $database."
else
    mkdir -p "$data_dir"
    # Built aside and moved in whole, so an interrupted run leaves no half-made inventory.
    partial=$(mktemp "$data_dir/.inventory.XXXXXX")
    trap 'rm -f "$partial"' EXIT
    sqlite3 -bail "$partial" <"$schema"
    chmod 600 "$partial"
    if mv -n "$partial" "$database" && [ ! -e "$partial" ]; then
        echo "Created the empty inventory $database."
    else
        echo "Keeping the existing inventory $database."
    fi
fi

# Appended, so whatever else the file holds stays as it was.
mkdir -p "$(dirname "$user_ini")"
if [ -s "$user_ini" ]; then
    [ -z "$(tail -c 1 "$user_ini")" ] || echo >>"$user_ini"
    echo >>"$user_ini"
fi
cat >>"$user_ini" <<EOF
[pk]
Description=Orvella inventory
Driver=$driver
Database=$database
NoCreat=1
StepAPI=1
EOF
echo "Registered the data source pk in $user_ini for $database."
