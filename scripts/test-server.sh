#!/usr/bin/env bash
# Runs a command with a throw-away PostgreSQL server for the server tests:
#
#   scripts/test-server.sh COMMAND [ARGS...]
#
# Makes a cluster in a new temporary folder (UTF-8, password login with
# scram-sha-256 for a superuser with a random password, listening on a free port of
# 127.0.0.1 only, its socket in the folder), starts it, runs COMMAND with
#
#   KORVATH_PG_HOST, KORVATH_PG_PORT, KORVATH_PG_USER, KORVATH_PG_PASSWORD
#   KORVATH_PG_CTL    the command that stops ("... stop") and starts ("... start") it
#
# and then stops it and removes the folder, also when COMMAND fails or the script
# is interrupted. Its exit code is COMMAND's. Where no server can run here (no
# PostgreSQL installed, running as root without the "postgres" user to run it as,
# initdb or the start refused), COMMAND runs all the same with KORVATH_PG_SKIP set
# to the reason, and the server tests skip, saying it.
set -euo pipefail
[[ $# -ge 1 ]] || { echo "usage: $0 COMMAND [ARGS...]" >&2; exit 2; }

folder=
as=()
pgbin=
stop_server() {
  if [[ -n $folder && -f $folder/data/postmaster.pid ]]; then
    "${as[@]}" "$pgbin/pg_ctl" -D "$folder/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  if [[ -n $folder ]]; then rm -rf "$folder"; fi
  folder=
}
trap stop_server EXIT
trap 'stop_server; exit 130' INT
trap 'stop_server; exit 143' TERM
trap 'stop_server; exit 129' HUP

skip() {
  echo "test-server: no PostgreSQL server for the server tests: $1" >&2
  export KORVATH_PG_SKIP="$1"
  stop_server
}

start_server() {
  for pgbin in /usr/lib/postgresql/*/bin; do :; done
  if [[ ! -x $pgbin/initdb ]]; then skip "PostgreSQL is not installed (Debian postgresql)"; return; fi
  # PostgreSQL refuses to run as root: then it runs as the user the Debian
  # package made for it.
  if [[ $(id -u) -eq 0 ]]; then
    if ! id postgres >/dev/null 2>&1; then skip "running as root and there is no user postgres to run the server as"; return; fi
    as=(runuser -u postgres --)
  fi
  folder=$(mktemp -d /tmp/korvath-pg-XXXXXX)
  chmod 700 "$folder"
  if [[ ${#as[@]} -gt 0 ]]; then chown postgres: "$folder"; fi

  local user=korvath password
  password=$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')
  (umask 077 && printf '%s\n' "$password" >"$folder/pwfile")
  if [[ ${#as[@]} -gt 0 ]]; then chown postgres: "$folder/pwfile"; fi
  if ! "${as[@]}" "$pgbin/initdb" -D "$folder/data" -U "$user" --pwfile="$folder/pwfile" -E UTF8 --locale=C \
      --auth-local=scram-sha-256 --auth-host=scram-sha-256 >"$folder/initdb.log" 2>&1; then
    skip "initdb failed: $(tail -n 1 "$folder/initdb.log")"
    return
  fi
  rm -f "$folder/pwfile"

  # A throw-away cluster: nothing needs to survive a crash. No parallel plans
  # and no statistics made behind the tests' backs, so that one query over
  # unchanged data always gives its rows in one order.
  local port tries
  for tries in 1 2 3 4 5; do
    port=$((20000 + RANDOM % 30000))
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then continue; fi
    cat >"$folder/data/postgresql.auto.conf" <<CONF
listen_addresses = '127.0.0.1'
port = $port
unix_socket_directories = '$folder'
fsync = off
synchronous_commit = off
full_page_writes = off
max_parallel_workers_per_gather = 0
autovacuum = off
max_connections = 40
shared_buffers = 32MB
CONF
    if "${as[@]}" "$pgbin/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w -t 60 start >/dev/null 2>&1; then
      export KORVATH_PG_HOST=127.0.0.1 KORVATH_PG_PORT=$port KORVATH_PG_USER=$user KORVATH_PG_PASSWORD=$password
      export KORVATH_PG_CTL="${as[*]} $pgbin/pg_ctl -D $folder/data -l $folder/server.log -w -t 60"
      unset KORVATH_PG_SKIP
      echo "test-server: PostgreSQL $("$pgbin/postgres" --version | awk '{print $3}') on 127.0.0.1:$port ($folder)" >&2
      return
    fi
  done
  skip "the server did not start: $(tail -n 1 "$folder/server.log" 2>/dev/null)"
}

start_server
status=0
"$@" || status=$?
stop_server
exit "$status"
