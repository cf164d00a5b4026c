# The throwaway MariaDB server that lives for one run of scripts/test or scripts/bench, sourced
# by both (scripts/mariadb-throwaway.sh does the work):
#
#   start_test_server NAME KEPT_LOG   starts it in a fresh temporary folder (orvella-NAME.XXXXXX)
#                                     on a free loopback port with a new root password, exports
#                                     ORVELLA_TEST_MARIADB_SOCKET, _PORT and _PASSWORD, and stops
#                                     it however the script ends, keeping its error log as KEPT_LOG
#   test_server_running               whether it still runs
#   restart_test_server               the same server again, after it went away
#   print_test_server_log             the last lines of its error log
#
# The sourcing script's own EXIT, HUP, INT and TERM traps are replaced.

test_server_scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
test_server_dir=""
test_server_kept_log=""

stop_test_server() {
    [ -n "$test_server_dir" ] || return 0
    bash "$test_server_scripts/mariadb-throwaway.sh" stop "$test_server_dir" || true
    if [ -f "$test_server_dir/error.log" ]; then
        mkdir -p "$(dirname "$test_server_kept_log")"
        cp "$test_server_dir/error.log" "$test_server_kept_log" || true
    fi
    rm -rf "$test_server_dir"
    test_server_dir=""
}

start_test_server() {
    local name=$1 pid
    test_server_kept_log=$2
    test_server_dir=$(mktemp -d "${TMPDIR:-/tmp}/orvella-$name.XXXXXX")
    trap stop_test_server EXIT
    trap 'exit 129' HUP
    trap 'exit 130' INT
    trap 'exit 143' TERM

    export ORVELLA_TEST_MARIADB_PASSWORD ORVELLA_TEST_MARIADB_SOCKET ORVELLA_TEST_MARIADB_PORT
    ORVELLA_TEST_MARIADB_PASSWORD=$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')
    pid=$(bash "$test_server_scripts/mariadb-throwaway.sh" start "$test_server_dir" auto "$ORVELLA_TEST_MARIADB_PASSWORD")
    ORVELLA_TEST_MARIADB_SOCKET=$test_server_dir/mysqld.sock
    ORVELLA_TEST_MARIADB_PORT=$(cat "$test_server_dir/port")
    echo "MariaDB for this run: pid $pid, socket $ORVELLA_TEST_MARIADB_SOCKET," \
        "port $ORVELLA_TEST_MARIADB_PORT; its error log is kept as $test_server_kept_log"
}

test_server_running() {
    bash "$test_server_scripts/mariadb-throwaway.sh" running "$test_server_dir"
}

restart_test_server() {
    local pid
    pid=$(bash "$test_server_scripts/mariadb-throwaway.sh" restart "$test_server_dir") &&
        echo "MariaDB for this run started again: pid $pid"
}

print_test_server_log() {
    echo "-- the last lines of the server's error log ($test_server_kept_log once the run ends):"
    tail -n "${1:-60}" "$test_server_dir/error.log" 2>/dev/null || echo "(no error log)"
    echo "--"
}
