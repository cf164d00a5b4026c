#!/usr/bin/env bash
# A private MariaDB server for the test run: its own data folder, a unix socket and a
# loopback port, a root password, nothing shared with a system server.
#
#   mariadb-throwaway.sh start DIR PORT PASSWORD   -> prints the server's pid when it is ready
#   mariadb-throwaway.sh restart DIR               -> the same server again (after a stop or a
#                                                     kill), same data, port and password; its pid
#   mariadb-throwaway.sh stop DIR
#   mariadb-throwaway.sh running DIR               -> whether the server still runs (exit status)
#
# PORT "auto" takes a free loopback port. Either way the port ends up in DIR/port, the socket is
# DIR/mysqld.sock and the pid is kept in DIR/server.pid for stop.
set -euo pipefail

charset=(--character-set-server=utf8mb4 --collation-server=utf8mb4_nopad_bin)
# The suites run many copies of the program at once, each with its connection and its readers
# (five more on a server), on top of the fixtures' own: more than the default 151.
connections=(--max-connections=1000)

# The server's own folder for temporary tables. Every MariaDB server, the one mariadb-install-db
# runs included, deletes each "#sql*" file in its tmpdir when it starts; in the shared /tmp that
# takes the temporary tables of any other server at work there: a server starting elsewhere made
# an install fail with "Unknown table 'mysql.tmp_user_sys'", and could as well fail a statement
# of a running server whose result spilled to disk.
tmpdir_of() {
    mkdir -p "$1/tmp"
    echo "--tmpdir=$1/tmp"
}

# mariadbd lives in /usr/sbin, which an ordinary account's PATH may lack.
server_binary() {
    command -v mariadbd || echo /usr/sbin/mariadbd
}

# A port nothing answers on. Only a guess: the server may still lose it to another program,
# which start() notices and tries the next one.
free_port() {
    local port
    for _ in $(seq 1 50); do
        port=$((20000 + RANDOM % 40000))
        if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
            echo "$port"
            return 0
        fi
    done
    echo "mariadb-throwaway: found no free loopback port" >&2
    return 1
}

# Starts the server on the port; prints its pid once it answers, fails when it ends first.
launch() {
    local dir=$1 port=$2 pid
    rm -f "$dir/mysqld.sock" "$dir/mysqld.pid"
    "$(server_binary)" --no-defaults --user=root --datadir="$dir/data" "$(tmpdir_of "$dir")" "${charset[@]}" \
        --socket="$dir/mysqld.sock" --port="$port" --bind-address=127.0.0.1 \
        --pid-file="$dir/mysqld.pid" --skip-name-resolve --log-error="$dir/error.log" "${connections[@]}" \
        </dev/null >/dev/null 2>&1 &
    pid=$!
    echo "$pid" >"$dir/server.pid"
    for _ in $(seq 1 300); do
        if mariadb-admin --no-defaults --socket="$dir/mysqld.sock" -uroot ping >/dev/null 2>&1; then
            echo "$pid"
            return 0
        fi
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    rm -f "$dir/server.pid"
    return 1
}

start() {
    local dir=$1 port=$2 password=$3 pid try_port
    mkdir -p "$dir"
    # --force: a fresh root or container often has no /etc/hosts, and the host name check would
    # refuse; the server resolves no names anyway (--skip-name-resolve).
    mariadb-install-db --no-defaults --force --user=root --datadir="$dir/data" "$(tmpdir_of "$dir")" \
        --auth-root-authentication-method=normal --skip-test-db "${charset[@]}" >"$dir/install.log" 2>&1 || {
        echo "mariadb-throwaway: mariadb-install-db failed:" >&2
        cat "$dir/install.log" >&2
        return 1
    }
    for _ in 1 2 3 4 5; do
        try_port=$port
        [ "$port" != auto ] || try_port=$(free_port)
        if pid=$(launch "$dir" "$try_port"); then
            echo "$try_port" >"$dir/port"
            # root by the socket (localhost) and by the loopback port (127.0.0.1, ::1: names
            # are not resolved); the password goes in as an SQL text literal.
            local literal="'${password//\'/\'\'}'"
            mariadb --no-defaults --socket="$dir/mysqld.sock" -uroot -e "
                ALTER USER 'root'@'localhost' IDENTIFIED BY $literal,
                    'root'@'127.0.0.1' IDENTIFIED BY $literal, 'root'@'::1' IDENTIFIED BY $literal;"
            echo "$pid"
            return 0
        fi
        [ "$port" = auto ] || break
    done
    echo "mariadb-throwaway: the server did not start; from $dir/error.log:" >&2
    cat "$dir/error.log" >&2 || true
    return 1
}

restart() {
    local dir=$1 pid
    if pid=$(launch "$dir" "$(cat "$dir/port")"); then
        echo "$pid"
        return 0
    fi
    echo "mariadb-throwaway: the server did not start again; from $dir/error.log:" >&2
    tail -n 20 "$dir/error.log" >&2 || true
    return 1
}

# Whether the pid is still this folder's server. A server that died or was killed leaves its
# pid behind, and process ids come round again within minutes on a busy machine: a signal
# sent to the bare number would end whatever program has it now.
is_server_of() {
    local pid=$1 dir=$2
    tr '\0' '\n' 2>/dev/null <"/proc/$pid/cmdline" | grep -qxF -- "--datadir=$dir/data"
}

stop() {
    local dir=$1 pid
    [ -f "$dir/server.pid" ] || return 0
    pid=$(cat "$dir/server.pid")
    ! is_server_of "$pid" "$dir" || kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 1 100); do
        is_server_of "$pid" "$dir" || {
            rm -f "$dir/server.pid"
            return 0
        }
        sleep 0.1
    done
    ! is_server_of "$pid" "$dir" || kill -KILL "$pid" 2>/dev/null || true
    rm -f "$dir/server.pid"
}

running() {
    local dir=$1
    [ -f "$dir/server.pid" ] && is_server_of "$(cat "$dir/server.pid")" "$dir"
}

case "${1:-}" in
running)
    shift
    running "$@"
    ;;
start)
    shift
    start "$@"
    ;;
restart)
    shift
    restart "$@"
    ;;
stop)
    shift
    stop "$@"
    ;;
*)
    echo "usage: $0 start DIR PORT|auto PASSWORD | restart DIR | stop DIR | running DIR" >&2
    exit 2
    ;;
esac
