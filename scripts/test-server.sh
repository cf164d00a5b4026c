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
#   start_test_cluster NAME KEPT_LOG  as start_test_server, a three-node Galera cluster in its
#                                     place (scripts/mariadb-cluster.sh): the variables name node
#                                     1, ORVELLA_TEST_CLUSTER_DIR the cluster for its own suite;
#                                     the other functions then act on node 1, and every node's
#                                     error log is kept (KEPT_LOG for node 1, -node2, -node3)
#
# The sourcing script's own EXIT, HUP, INT and TERM traps are replaced.

test_server_scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
test_server_dir=""
test_server_kept_log=""
test_server_cluster=false

# The error log of the server (of node 1 of a cluster).
test_server_log() {
    if [ "$test_server_cluster" = true ]; then echo "$test_server_dir/node1/error.log"; else echo "$test_server_dir/error.log"; fi
}

keep_log() {
    [ -f "$1" ] || return 0
    mkdir -p "$(dirname "$2")"
    cp "$1" "$2" || true
}

stop_test_server() {
    [ -n "$test_server_dir" ] || return 0
    if [ "$test_server_cluster" = true ]; then
        bash "$test_server_scripts/mariadb-cluster.sh" stop "$test_server_dir" || true
        keep_log "$test_server_dir/node2/error.log" "${test_server_kept_log%.log}-node2.log"
        keep_log "$test_server_dir/node3/error.log" "${test_server_kept_log%.log}-node3.log"
    else
        bash "$test_server_scripts/mariadb-throwaway.sh" stop "$test_server_dir" || true
    fi
    keep_log "$(test_server_log)" "$test_server_kept_log"
    rm -rf "$test_server_dir"
    test_server_dir=""
}

# The folder, the traps and a new root password, for either kind.
prepare_test_server() {
    local name=$1
    test_server_kept_log=$2
    test_server_dir=$(mktemp -d "${TMPDIR:-/tmp}/orvella-$name.XXXXXX")
    trap stop_test_server EXIT
    trap 'exit 129' HUP
    trap 'exit 130' INT
    trap 'exit 143' TERM
    export ORVELLA_TEST_MARIADB_PASSWORD ORVELLA_TEST_MARIADB_SOCKET ORVELLA_TEST_MARIADB_PORT
    ORVELLA_TEST_MARIADB_PASSWORD=$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')
}

start_test_cluster() {
    local started
    prepare_test_server "$1" "$2"
    test_server_cluster=true
    started=$(date +%s)
    ORVELLA_TEST_MARIADB_PORT=$(bash "$test_server_scripts/mariadb-cluster.sh" start "$test_server_dir" \
        "$ORVELLA_TEST_MARIADB_PASSWORD")
    ORVELLA_TEST_MARIADB_SOCKET=$test_server_dir/node1/mysqld.sock
    export ORVELLA_TEST_CLUSTER_DIR=$test_server_dir
    echo "MariaDB Galera cluster for this run, in $(($(date +%s) - started)) s: nodes on 127.0.0.1-3, port" \
        "$ORVELLA_TEST_MARIADB_PORT; node 1's socket $ORVELLA_TEST_MARIADB_SOCKET; its error log is kept as" \
        "$test_server_kept_log"
}

start_test_server() {
    local pid
    prepare_test_server "$1" "$2"
    pid=$(bash "$test_server_scripts/mariadb-throwaway.sh" start "$test_server_dir" auto "$ORVELLA_TEST_MARIADB_PASSWORD")
    ORVELLA_TEST_MARIADB_SOCKET=$test_server_dir/mysqld.sock
    ORVELLA_TEST_MARIADB_PORT=$(cat "$test_server_dir/port")
    echo "MariaDB for this run: pid $pid, socket $ORVELLA_TEST_MARIADB_SOCKET," \
        "port $ORVELLA_TEST_MARIADB_PORT; its error log is kept as $test_server_kept_log"
}

test_server_running() {
    if [ "$test_server_cluster" = true ]; then
        bash "$test_server_scripts/mariadb-cluster.sh" running "$test_server_dir" 1
    else
        bash "$test_server_scripts/mariadb-throwaway.sh" running "$test_server_dir"
    fi
}

restart_test_server() {
    local pid
    if [ "$test_server_cluster" = true ]; then
        pid=$(bash "$test_server_scripts/mariadb-cluster.sh" restart "$test_server_dir" 1)
    else
        pid=$(bash "$test_server_scripts/mariadb-throwaway.sh" restart "$test_server_dir")
    fi && echo "MariaDB for this run started again: pid $pid"
}

print_test_server_log() {
    echo "-- the last lines of the server's error log ($test_server_kept_log once the run ends):"
    tail -n "${1:-60}" "$(test_server_log)" 2>/dev/null || echo "(no error log)"
    echo "--"
}
