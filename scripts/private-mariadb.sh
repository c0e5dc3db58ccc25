#!/usr/bin/env bash
# A private MariaDB server living in one folder, for tests, benchmarks and the demo.
#
#   private-mariadb.sh start DIR
#       Start the server of DIR, setting it up on first use. It listens on 127.0.0.1 at a
#       free port and on DIR/mysqld.sock; root's password is random and kept only in
#       DIR/sobrela.cnf (mode 0600). Prints "MariaDB on 127.0.0.1:PORT, data in DIR".
#   private-mariadb.sh stop DIR
#       Stop it. Succeeds quietly when nothing runs, so it is safe in a trap.
#   private-mariadb.sh restart DIR
#       Stop and start again on the same data, port and password (and role, below).
#   private-mariadb.sh start-primary DIR
#       As start, with a binary log (server id 1), so that a replica can follow it.
#   private-mariadb.sh start-replica DIR PRIMARY_DIR
#       As start, read-only (server id 2), replicating PRIMARY_DIR's server by GTID
#       (MASTER_USE_GTID=slave_pos) from its position of now; waits until the replica has
#       caught up. PRIMARY_DIR's server must run, started by start-primary. The two keep
#       their own root passwords; accounts and databases made on the primary afterwards
#       reach the replica.
#   private-mariadb.sh sql DIR [DATABASE] [mariadb options...]
#       Run the mariadb client as root over the socket; SQL comes from stdin.
#   private-mariadb.sh load-demo DIR DATABASE [sobrela-demodata options...]
#       Drop and create DATABASE, create the tables of db/schema.sql and fill them with
#       the output of sobrela-demodata ($SOBRELA_DEMODATA, else build*/tools/demodata/).
#
# With SOBRELA_DB_SSL_CA, SOBRELA_DB_SSL_CERT and SOBRELA_DB_SSL_KEY naming PEM files, the server
# started also offers TLS with that certificate (tests of encrypted connections).
#
# Files in DIR: data/, tmp/, mysqld.sock, mysqld.pid, mysqld.log, install.log, port, sobrela.cnf,
# role (primary or replica, when started as one).
set -euo pipefail

script_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo_dir=$(cd "$script_dir/.." && pwd)
readonly script_dir repo_dir

readonly start_timeout_s=60
readonly stop_timeout_s=60
readonly port_base=20000 # below Linux's ephemeral range, so outgoing connections do not take it
readonly port_span=12000
readonly bind_attempts=5

die()
{
  echo "private-mariadb: $*" >&2
  exit 1
}

# Prints the header comment; exits 0 when asked for with --help, 2 after a wrong call.
usage()
{
  if [[ "${1:-}" == ok ]]; then
    sed -n '2,/^# Files/{s/^# \{0,1\}//;p}' "${BASH_SOURCE[0]}"
    exit 0
  fi
  sed -n '2,/^# Files/{s/^# \{0,1\}//;p}' "${BASH_SOURCE[0]}" >&2
  exit 2
}

# Absolute path of an existing folder.
absolute_dir()
{
  (cd "$1" && pwd)
}

# The pid of the server running on DIR's data, or failure. Checks the command line as
# well, so a stale pid file whose number was reused by another process is not trusted.
server_pid()
{
  local dir=$1 pid cmdline
  [[ -r "$dir/mysqld.pid" ]] || return 1
  pid=$(<"$dir/mysqld.pid") || return 1
  [[ "$pid" =~ ^[0-9]+$ ]] || return 1
  cmdline=$(tr '\0' '\n' <"/proc/$pid/cmdline" 2>/dev/null) || return 1
  grep -qxF -- "--datadir=$dir/data" <<<"$cmdline" || return 1
  echo "$pid"
}

port_in_use()
{
  local port=$1
  if command -v ss >/dev/null 2>&1; then
    [[ -n "$(ss -Htln "sport = :$port" 2>/dev/null)" ]]
  else
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null
  fi
}

random_port()
{
  local n port
  while :; do
    n=$(od -An -N2 -tu2 /dev/urandom)
    port=$((port_base + ${n//[[:space:]]/} % port_span))
    if ! port_in_use "$port"; then
      echo "$port"
      return
    fi
  done
}

new_password()
{
  local password=""
  while ((${#password} < 24)); do
    password+=$(LC_ALL=C tr -dc 'A-Za-z0-9' < <(head -c 256 /dev/urandom))
  done
  printf '%s' "${password:0:24}"
}

# Runs the client as root over the socket, options first; SQL on stdin.
client()
{
  local dir=$1
  shift
  mariadb --defaults-extra-file="$dir/sobrela.cnf" --protocol=socket \
    --socket="$dir/mysqld.sock" "$@"
}

# Launches mariadbd on PORT and waits until it answers. Returns 2 when the port could
# not be bound (the caller may try another), fails with the log's tail otherwise.
launch()
{
  local dir=$1 port=$2 log_offset pid waited=0
  local -a tls_options=() role_options=(--skip-log-bin)
  case "$(cat "$dir/role" 2>/dev/null || true)" in
    primary) role_options=(--server-id=1 --log-bin=binlog --binlog-format=ROW) ;;
    replica) role_options=(--server-id=2 --log-bin=binlog --binlog-format=ROW --read-only
      --relay-log=relay-bin) ;;
  esac
  if [[ -n "${SOBRELA_DB_SSL_CERT:-}" ]]; then
    tls_options=(--ssl-ca="${SOBRELA_DB_SSL_CA:-}" --ssl-cert="$SOBRELA_DB_SSL_CERT"
      --ssl-key="${SOBRELA_DB_SSL_KEY:-}")
  fi
  log_offset=$(stat -c %s "$dir/mysqld.log" 2>/dev/null || echo 0)
  rm -f "$dir/mysqld.pid"
  # Temporary tables in the server's own folder: servers sharing /tmp have
  # clashed on the names of theirs.
  mkdir -p "$dir/tmp"
  # setsid: the server must not get the terminal's Ctrl-C meant for the caller.
  setsid mariadbd --no-defaults \
    --datadir="$dir/data" \
    --socket="$dir/mysqld.sock" \
    --pid-file="$dir/mysqld.pid" \
    --tmpdir="$dir/tmp" \
    --log-error="$dir/mysqld.log" \
    --bind-address=127.0.0.1 \
    --port="$port" \
    --skip-name-resolve \
    --user=root \
    --character-set-server=utf8mb4 \
    --collation-server=utf8mb4_general_ci \
    --innodb-buffer-pool-size=256M \
    --innodb-flush-log-at-trx-commit=2 \
    --performance-schema=OFF \
    --max-allowed-packet=64M \
    "${role_options[@]}" \
    "${tls_options[@]}" \
    </dev/null >>"$dir/mysqld.log" 2>&1 &
  pid=$!

  # ping answers "alive" even when access is denied, so it needs no password.
  while ((waited < start_timeout_s * 4)); do
    if ! kill -0 "$pid" 2>/dev/null; then
      if tail -c +"$((log_offset + 1))" "$dir/mysqld.log" \
        | grep -qE 'Address already in use|Bind on TCP/IP port'; then
        return 2
      fi
      echo "private-mariadb: the server in $dir stopped while starting; end of its log:" >&2
      tail -c +"$((log_offset + 1))" "$dir/mysqld.log" | tail -n 20 >&2
      exit 1
    fi
    if [[ -S "$dir/mysqld.sock" ]] \
      && mariadb-admin --no-defaults --protocol=socket --socket="$dir/mysqld.sock" \
        --user=UNKNOWN_MYSQL_USER --connect-timeout=2 ping >/dev/null 2>&1; then
      return 0
    fi
    sleep 0.25
    waited=$((waited + 1))
  done
  kill -KILL "$pid" 2>/dev/null || true
  echo "private-mariadb: the server in $dir did not answer within ${start_timeout_s} s; end of its log:" >&2
  tail -n 20 "$dir/mysqld.log" >&2
  exit 1
}

# Gives root a fresh random password, for the socket (localhost) and for TCP
# (127.0.0.1), and stores it in DIR/sobrela.cnf. Runs on a freshly set up server, whose
# root has an empty password.
set_root_password()
{
  local dir=$1 password extra_accounts
  local -a root_client=(mariadb --no-defaults --protocol=socket --socket="$dir/mysqld.sock" --user=root)
  # Set-up also creates passwordless root and anonymous accounts for the host's names.
  extra_accounts=$("${root_client[@]}" --batch --skip-column-names --execute="
      SELECT CONCAT('DROP USER ', QUOTE(User), '@', QUOTE(Host), ';') FROM mysql.global_priv
      WHERE User = '' OR (User = 'root' AND Host NOT IN ('localhost', '127.0.0.1'))") \
    || die "could not connect to the new server in $dir as root"
  password=$(new_password)
  # printf is a builtin: the password never appears on a command line.
  printf '%s\n' \
    "$extra_accounts" \
    "DELETE FROM mysql.proxies_priv WHERE Host NOT IN ('localhost', '127.0.0.1');" \
    "FLUSH PRIVILEGES;" \
    "ALTER USER 'root'@'localhost' IDENTIFIED VIA mysql_native_password USING PASSWORD('$password');" \
    "CREATE OR REPLACE USER 'root'@'127.0.0.1' IDENTIFIED VIA mysql_native_password USING PASSWORD('$password');" \
    "GRANT ALL PRIVILEGES ON *.* TO 'root'@'127.0.0.1' WITH GRANT OPTION;" \
    | "${root_client[@]}" || die "could not set root's password on the server in $dir"
  (
    umask 077
    printf '[client]\nuser=root\npassword=%s\n' "$password" >"$dir/sobrela.cnf.new"
  )
  chmod 600 "$dir/sobrela.cnf.new"
  mv -f "$dir/sobrela.cnf.new" "$dir/sobrela.cnf"
}

# start DIR [PORT]: with PORT the server must come up on exactly that port.
cmd_start()
{
  local dir fixed_port=${2:-} port attempt=0 status fresh=false
  mkdir -p "$1"
  dir=$(absolute_dir "$1")
  # A Unix socket path is limited to 107 bytes.
  ((${#dir} + 12 <= 107)) || die "folder path too long for a socket: $dir"

  if server_pid "$dir" >/dev/null; then
    echo "MariaDB on 127.0.0.1:$(<"$dir/port"), data in $dir" >&2
    return 0
  fi

  if [[ ! -d "$dir/data/mysql" ]]; then
    # Its own temporary folder too: a server starting meanwhile clears the
    # "#sql" files of its tmpdir, which would take the set-up's from under it
    # in a shared /tmp.
    mkdir -p "$dir/tmp"
    mariadb-install-db --no-defaults --datadir="$dir/data" --user=root \
      --auth-root-authentication-method=normal --skip-test-db --skip-name-resolve \
      --tmpdir="$dir/tmp" >"$dir/install.log" 2>&1 \
      || { tail -n 20 "$dir/install.log" >&2; die "could not set up a data folder in $dir/data"; }
    fresh=true
  fi

  if [[ -n "$fixed_port" ]]; then
    port=$fixed_port
  elif [[ -r "$dir/port" ]] && port=$(<"$dir/port") && [[ "$port" =~ ^[0-9]+$ ]] \
    && ! port_in_use "$port"; then
    : # the port it had before, so clients' settings stay valid
  else
    port=$(random_port)
  fi

  while :; do
    attempt=$((attempt + 1))
    status=0
    launch "$dir" "$port" || status=$?
    ((status == 0)) && break
    if [[ -n "$fixed_port" ]]; then
      die "port $port is taken; the server in $dir cannot come back on it"
    fi
    ((attempt < bind_attempts)) || die "no free port found after $bind_attempts attempts"
    port=$(random_port)
  done
  echo "$port" >"$dir/port"

  if $fresh || [[ ! -f "$dir/sobrela.cnf" ]]; then
    set_root_password "$dir"
  fi
  echo "MariaDB on 127.0.0.1:$port, data in $dir" >&2
}

cmd_stop()
{
  local dir pid waited=0
  [[ -d "$1" ]] || return 0
  dir=$(absolute_dir "$1")
  pid=$(server_pid "$dir") || return 0
  # SIGTERM makes mariadbd shut down cleanly, without needing the password.
  kill -TERM "$pid" 2>/dev/null || return 0
  while [[ -e "/proc/$pid" ]] && ((waited < stop_timeout_s * 4)); do
    sleep 0.25
    waited=$((waited + 1))
  done
  if [[ -e "/proc/$pid" ]]; then
    kill -KILL "$pid" 2>/dev/null || true
    while [[ -e "/proc/$pid" ]]; do sleep 0.1; done
  fi
  return 0
}

cmd_restart()
{
  local dir port=""
  [[ -d "$1" ]] || die "no server folder $1"
  dir=$(absolute_dir "$1")
  if [[ -r "$dir/port" ]]; then
    port=$(<"$dir/port")
  fi
  cmd_stop "$dir"
  cmd_start "$dir" "$port"
}

# The role a folder's server was set up with, written before its first start; a folder
# keeps its role.
set_role()
{
  local dir=$1 role=$2 had
  had=$(cat "$dir/role" 2>/dev/null || true)
  if [[ -n "$had" && "$had" != "$role" ]]; then
    die "the server in $dir was set up as $had, not as $role"
  fi
  echo "$role" >"$dir/role"
}

cmd_start_primary()
{
  local dir
  mkdir -p "$1"
  dir=$(absolute_dir "$1")
  set_role "$dir" primary
  cmd_start "$dir"
}

# Waits until the replica of DIR has applied everything its primary has logged.
wait_caught_up()
{
  local dir=$1 primary_dir=$2 position reached
  position=$(client "$primary_dir" --batch --skip-column-names --execute='SELECT @@gtid_binlog_pos') \
    || die "could not read the binary log position of the server in $primary_dir"
  [[ "$position" =~ ^[0-9,-]*$ ]] || die "unexpected binary log position: $position"
  reached=$(client "$dir" --batch --skip-column-names \
    --execute="SELECT MASTER_GTID_WAIT('$position', $start_timeout_s)") \
    || die "could not ask the replica in $dir for its position"
  if [[ "$reached" != 0 ]]; then
    client "$dir" --execute='SHOW SLAVE STATUS\G' >&2 || true
    die "the replica in $dir did not reach $position within ${start_timeout_s} s"
  fi
}

cmd_start_replica()
{
  local dir primary_dir password position
  (($# == 2)) || usage
  [[ -d "$2" ]] || die "no server folder $2"
  primary_dir=$(absolute_dir "$2")
  [[ "$(cat "$primary_dir/role" 2>/dev/null || true)" == primary ]] \
    || die "the server in $primary_dir was not started by start-primary"
  require_server "$primary_dir"
  mkdir -p "$1"
  dir=$(absolute_dir "$1")
  [[ "$dir" != "$primary_dir" ]] || die "a server cannot replicate itself"
  set_role "$dir" replica
  cmd_start "$dir"

  if [[ ! -f "$dir/replica-of" ]]; then
    password=$(new_password)
    # The account and the position come from the primary in one go: the account's own
    # statements lie before the position, so the replica, which has its own root, does
    # not replay them. printf is a builtin: the password is on no command line.
    position=$(printf '%s\n' \
      "CREATE OR REPLACE USER 'sobrela_replica'@'127.0.0.1' IDENTIFIED BY '$password';" \
      "GRANT REPLICATION SLAVE ON *.* TO 'sobrela_replica'@'127.0.0.1';" \
      "SELECT @@gtid_binlog_pos;" \
      | client "$primary_dir" --batch --skip-column-names) \
      || die "could not make the replication account on the server in $primary_dir"
    [[ "$position" =~ ^[0-9,-]*$ ]] || die "unexpected binary log position: $position"
    printf '%s\n' \
      "SET GLOBAL gtid_slave_pos = '$position';" \
      "CHANGE MASTER TO MASTER_HOST='127.0.0.1', MASTER_PORT=$(<"$primary_dir/port")," \
      "  MASTER_USER='sobrela_replica', MASTER_PASSWORD='$password'," \
      "  MASTER_USE_GTID=slave_pos, MASTER_CONNECT_RETRY=1;" \
      "START SLAVE;" \
      | client "$dir" || die "could not make the server in $dir a replica"
    echo "$primary_dir" >"$dir/replica-of"
  fi
  wait_caught_up "$dir" "$primary_dir"
  echo "Replica in $dir follows $primary_dir" >&2
}

require_server()
{
  [[ -f "$1/sobrela.cnf" ]] || die "no server has been set up in $1"
  server_pid "$1" >/dev/null || die "the server in $1 is not running"
}

cmd_sql()
{
  local dir
  [[ -d "$1" ]] || die "no server folder $1"
  dir=$(absolute_dir "$1")
  shift
  require_server "$dir"
  if (($# > 0)) && [[ "$1" != -* ]]; then
    set -- --database="$1" "${@:2}"
  fi
  client "$dir" "$@"
}

find_generator()
{
  local candidate
  if [[ -n "${SOBRELA_DEMODATA:-}" ]]; then
    [[ -x "$SOBRELA_DEMODATA" ]] || die "SOBRELA_DEMODATA is not an executable: $SOBRELA_DEMODATA"
    echo "$SOBRELA_DEMODATA"
    return
  fi
  for candidate in "$repo_dir"/build/tools/demodata/sobrela-demodata \
    "$repo_dir"/build*/tools/demodata/sobrela-demodata; do
    if [[ -x "$candidate" ]]; then
      echo "$candidate"
      return
    fi
  done
  die "sobrela-demodata not found; build it (cmake --build build --target sobrela-demodata) or set SOBRELA_DEMODATA"
}

cmd_load_demo()
{
  local dir database generator started
  (($# >= 2)) || usage
  [[ -d "$1" ]] || die "no server folder $1"
  dir=$(absolute_dir "$1")
  database=$2
  shift 2
  [[ "$database" =~ ^[A-Za-z0-9_]+$ ]] || die "database name may hold only letters, digits and _"
  require_server "$dir"
  generator=$(find_generator)

  started=$(date +%s.%N)
  # shellcheck disable=SC2016 # the backticks quote the name for SQL
  printf 'DROP DATABASE IF EXISTS `%s`;\nCREATE DATABASE `%s` CHARACTER SET utf8mb4;\n' \
    "$database" "$database" | client "$dir"
  client "$dir" --database="$database" <"$repo_dir/db/schema.sql"
  "$generator" "$@" | client "$dir" --database="$database"
  # Fresh statistics: right after a bulk load the optimiser may join the item search in an
  # order that takes a minute instead of a second.
  client "$dir" --database="$database" --silent >/dev/null <<'SQL'
ANALYZE TABLE pedido, pedidoitens, cadprod, cadcliente, cadfunc, cadtabprecos,
    tabprecositens, variacaopreco, cadformapagamento;
SQL
  awk -v from="$started" -v to="$(date +%s.%N)" -v db="$database" \
    'BEGIN { printf "Loaded the demo into %s in %.1f s\n", db, to - from }' >&2
}

case "${1:-}" in
  -h | --help | help) usage ok ;;
esac
(($# >= 2)) || usage
command=$1
shift
case "$command" in
  start) cmd_start "$1" ;;
  start-primary) cmd_start_primary "$1" ;;
  start-replica) cmd_start_replica "$@" ;;
  stop) cmd_stop "$1" ;;
  restart) cmd_restart "$1" ;;
  sql) cmd_sql "$@" ;;
  load-demo) cmd_load_demo "$@" ;;
  *) usage ;;
esac
