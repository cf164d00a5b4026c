#!/usr/bin/env bash
# A private three-node MariaDB Galera cluster for the test run, the way several sites would run
# one: node N listens on 127.0.0.N only, every node holds the whole inventory, a joining node
# takes the data by rsync. Nothing is shared with a system server; nothing leaves loopback.
#
#   mariadb-cluster.sh start DIR PASSWORD   -> starts the three nodes, prints the SQL port when
#                                              all of them are in one cluster; root gets the password
#   mariadb-cluster.sh kill DIR N           -> ends node N as a crash would (SIGKILL)
#   mariadb-cluster.sh restart DIR N        -> node N again on its data (after a kill or a stop),
#                                              once it is back in step with the others
#   mariadb-cluster.sh stop DIR             -> stops every node
#   mariadb-cluster.sh running DIR N        -> whether node N runs (exit status)
#
# Every node uses the same four ports, each on its own address: SQL, group communication,
# incremental state transfer and rsync's state transfer, in that order from DIR/port. Node N's
# socket is DIR/nodeN/mysqld.sock and its error log DIR/nodeN/error.log.
set -euo pipefail

charset=(--character-set-server=utf8mb4 --collation-server=utf8mb4_nopad_bin)
# The suites run many copies of the program at once, each with its connection and its readers
# (five more on a server), on top of the fixtures' own: more than the default 151.
connections=(--max-connections=1000)
provider=/usr/lib/galera/libgalera_smm.so
nodes=(1 2 3)

address_of() { echo "127.0.0.$1"; }
node_dir() { echo "$1/node$2"; }

server_binary() {
    command -v mariadbd || echo /usr/sbin/mariadbd
}

# The account the nodes run as: a node that runs as root cannot hand its data to a joining
# node (the rsync state transfer then fails), so as root they run as the system's mysql.
account() {
    if [ "$(id -u)" -eq 0 ]; then echo mysql; else id -un; fi
}

# Four consecutive ports that nothing answers on at any of the three addresses. Only a guess,
# as for the single server: a node that loses one fails to start, and start() tries again.
free_ports() {
    local base port node busy
    for _ in $(seq 1 50); do
        base=$((20000 + (RANDOM % 10000) * 4))
        busy=0
        for port in $base $((base + 1)) $((base + 2)) $((base + 3)); do
            for node in "${nodes[@]}"; do
                if (exec 3<>"/dev/tcp/$(address_of "$node")/$port") 2>/dev/null; then busy=1; fi
            done
        done
        if [ "$busy" -eq 0 ]; then
            echo "$base"
            return 0
        fi
    done
    echo "mariadb-cluster: found no free loopback ports" >&2
    return 1
}

# The cluster's name, from its folder, so that two runs never join each other; short, since
# Galera refuses a name of more than 32 characters (the nodes then never meet).
cluster_name() {
    echo "orvella-$(printf %s "$1" | cksum | cut -d' ' -f1)"
}

# The options of node N.
node_options() {
    local dir=$1 node=$2 base address folder members=""
    base=$(cat "$dir/port")
    address=$(address_of "$node")
    folder=$(node_dir "$dir" "$node")
    for other in "${nodes[@]}"; do
        members+="${members:+,}$(address_of "$other"):$((base + 1))"
    done
    echo --no-defaults --user="$(account)" --datadir="$folder/data" --tmpdir="$folder/tmp" "${charset[@]}" \
        --socket="$folder/mysqld.sock" --port="$base" --bind-address="$address" \
        --pid-file="$folder/mysqld.pid" --skip-name-resolve --log-error="$folder/error.log" "${connections[@]}" \
        --binlog-format=ROW --default-storage-engine=InnoDB --innodb-autoinc-lock-mode=2 \
        --innodb-buffer-pool-size=32M --innodb-log-file-size=16M \
        --wsrep-on=ON --wsrep-provider="$provider" --wsrep-cluster-name="$(cluster_name "$dir")" \
        --wsrep-cluster-address="gcomm://$members" --wsrep-node-address="$address" \
        --wsrep-node-name="node$node" \
        "--wsrep-provider-options=gmcast.listen_addr=tcp://$address:$((base + 1));ist.recv_addr=$address:$((base + 2));gcache.size=32M" \
        --wsrep-sst-method=rsync --wsrep-sst-receive-address="$address:$((base + 3))"
}

# The client on node N's socket, as root; the password (once root has one) travels in the
# environment, out of the process list.
client() {
    local dir=$1 node=$2
    shift 2
    MYSQL_PWD=$root_password mariadb --no-defaults --socket="$(node_dir "$dir" "$node")/mysqld.sock" -uroot "$@"
}

# What the node says of itself: "Synced" once it is a full member of the cluster.
node_state() {
    local dir=$1 node=$2
    client "$dir" "$node" -N -B -e "SHOW STATUS LIKE 'wsrep_local_state_comment'" 2>/dev/null | cut -f2
}

# Starts node N (the first with --wsrep-new-cluster when it founds the cluster); prints its pid
# once it is in step with the cluster, fails when it ends first or takes more than two minutes.
launch() {
    local dir=$1 node=$2 pid folder
    shift 2
    folder=$(node_dir "$dir" "$node")
    rm -f "$folder/mysqld.sock" "$folder/mysqld.pid"
    # shellcheck disable=SC2046 # the options are words without blanks
    "$(server_binary)" $(node_options "$dir" "$node") "$@" </dev/null >/dev/null 2>&1 &
    pid=$!
    echo "$pid" >"$folder/server.pid"
    for _ in $(seq 1 1200); do
        if [ "$(node_state "$dir" "$node")" = Synced ]; then
            echo "$pid"
            return 0
        fi
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    rm -f "$folder/server.pid"
    echo "mariadb-cluster: node $node did not start; from $folder/error.log:" >&2
    tail -n 30 "$folder/error.log" >&2 || true
    return 1
}

prepare_node() {
    local dir=$1 node=$2 folder
    folder=$(node_dir "$dir" "$node")
    mkdir -p "$folder/tmp" "$folder/data"
    [ "$(id -u)" -ne 0 ] || chown -R mysql: "$folder"
}

start() {
    local dir=$1 password=$2
    mkdir -p "$dir"
    # The nodes' account must reach its folders.
    chmod 755 "$dir"
    for attempt in 1 2 3; do
        free_ports >"$dir/port"
        for node in "${nodes[@]}"; do
            rm -rf "$(node_dir "$dir" "$node")"
            prepare_node "$dir" "$node"
        done
        # Only the founding node is installed: the others take its data when they join.
        local first
        first=$(node_dir "$dir" 1)
        mariadb-install-db --no-defaults --force --user="$(account)" --datadir="$first/data" --tmpdir="$first/tmp" \
            --auth-root-authentication-method=normal --skip-test-db "${charset[@]}" >"$dir/install.log" 2>&1 || {
            echo "mariadb-cluster: mariadb-install-db failed:" >&2
            cat "$dir/install.log" >&2
            return 1
        }
        if launch "$dir" 1 --wsrep-new-cluster >/dev/null; then
            break
        fi
        [ "$attempt" -lt 3 ] || return 1
    done
    # root by the socket and by TCP (127.0.0.1, from where this machine reaches every node):
    # a TCP login is refused until root has a password. The accounts replicate to every node.
    local literal="'${password//\'/\'\'}'"
    # A cluster that does not come up whole is not left running.
    client "$dir" 1 -e "ALTER USER 'root'@'localhost' IDENTIFIED BY $literal,
        'root'@'127.0.0.1' IDENTIFIED BY $literal, 'root'@'::1' IDENTIFIED BY $literal;" || {
        stop "$dir"
        return 1
    }
    (umask 077 && echo "$password" >"$dir/password")
    root_password=$password
    for node in 2 3; do
        launch "$dir" "$node" >/dev/null || {
            stop "$dir"
            return 1
        }
    done
    cat "$dir/port"
}

# The node's last committed position, which a node that was killed must be told when it starts
# again (its state file then says nothing safe to start from).
recovered_position() {
    local dir=$1 node=$2 folder
    folder=$(node_dir "$dir" "$node")
    # shellcheck disable=SC2046
    "$(server_binary)" $(node_options "$dir" "$node") --wsrep-recover --log-error="$folder/recover.log" \
        </dev/null >/dev/null 2>&1 || true
    sed -n 's/.*WSREP: Recovered position: *//p' "$folder/recover.log" | tail -n 1
}

restart() {
    local dir=$1 node=$2 position
    root_password=$(cat "$dir/password")
    position=$(recovered_position "$dir" "$node")
    if [ -n "$position" ]; then
        launch "$dir" "$node" --wsrep-start-position="$position"
    else
        launch "$dir" "$node"
    fi
}

is_node_of() {
    local pid=$1 dir=$2 node=$3
    tr '\0' '\n' 2>/dev/null <"/proc/$pid/cmdline" | grep -qxF -- "--datadir=$(node_dir "$dir" "$node")/data"
}

running() {
    local dir=$1 node=$2 file
    file=$(node_dir "$dir" "$node")/server.pid
    [ -f "$file" ] && is_node_of "$(cat "$file")" "$dir" "$node"
}

signal_node() {
    local dir=$1 node=$2 signal=$3 pid file
    file=$(node_dir "$dir" "$node")/server.pid
    [ -f "$file" ] || return 0
    pid=$(cat "$file")
    ! is_node_of "$pid" "$dir" "$node" || kill "-$signal" "$pid" 2>/dev/null || true
    for _ in $(seq 1 300); do
        is_node_of "$pid" "$dir" "$node" || {
            rm -f "$file"
            return 0
        }
        sleep 0.1
    done
    ! is_node_of "$pid" "$dir" "$node" || kill -KILL "$pid" 2>/dev/null || true
    rm -f "$file"
}

stop() {
    local dir=$1
    # The last node to leave keeps the cluster's state: stopped one after the other, in reverse.
    for node in 3 2 1; do
        signal_node "$dir" "$node" TERM
    done
}

root_password=""
case "${1:-}" in
start | restart | running)
    command=$1
    shift
    "$command" "$@"
    ;;
kill)
    signal_node "$2" "$3" KILL
    ;;
stop)
    stop "$2"
    ;;
*)
    echo "usage: $0 start DIR PASSWORD | kill DIR N | restart DIR N | stop DIR | running DIR N" >&2
    exit 2
    ;;
esac
