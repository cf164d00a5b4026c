#!/usr/bin/env bash
# A private MariaDB server for the test run: its own data folder, a unix socket and a
# loopback port, a root password, nothing shared with a system server.
#
#   mariadb-throwaway.sh start DIR PORT PASSWORD   -> prints the server's pid when it is ready
#   mariadb-throwaway.sh stop DIR
set -euo pipefail

charset=(--character-set-server=utf8mb4 --collation-server=utf8mb4_nopad_bin)

start() {
    local dir=$1 port=$2 password=$3
    mkdir -p "$dir"
    mariadb-install-db --no-defaults --user=root --datadir="$dir/data" \
        --auth-root-authentication-method=normal --skip-test-db "${charset[@]}" >"$dir/install.log" 2>&1
    mariadbd --no-defaults --user=root --datadir="$dir/data" "${charset[@]}" \
        --socket="$dir/mysqld.sock" --port="$port" --bind-address=127.0.0.1 \
        --pid-file="$dir/mysqld.pid" --skip-name-resolve --log-error="$dir/error.log" \
        </dev/null >/dev/null 2>&1 &
    local pid=$!
    echo "$pid" >"$dir/server.pid"
    for _ in $(seq 1 200); do
        if mariadb-admin --no-defaults --socket="$dir/mysqld.sock" -uroot ping >/dev/null 2>&1; then
            mariadb --no-defaults --socket="$dir/mysqld.sock" -uroot \
                -e "ALTER USER 'root'@'localhost' IDENTIFIED BY '$password'; FLUSH PRIVILEGES;"
            echo "$pid"
            return 0
        fi
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    echo "mariadb-throwaway: the server did not start; see $dir/error.log" >&2
    cat "$dir/error.log" >&2 || true
    return 1
}

stop() {
    local dir=$1 pid
    [ -f "$dir/server.pid" ] || return 0
    pid=$(cat "$dir/server.pid")
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 1 100); do
        kill -0 "$pid" 2>/dev/null || { rm -f "$dir/server.pid"; return 0; }
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    rm -f "$dir/server.pid"
}

case "${1:-}" in
start) shift; start "$@" ;;
stop) shift; stop "$@" ;;
*) echo "usage: $0 start DIR PORT PASSWORD | stop DIR" >&2; exit 2 ;;
esac
