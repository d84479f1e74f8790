#!/usr/bin/env bash
# scripts/run on a cluster of its own (own port and folder): it repairs only
# the data-source keys of the settings file, a second home on the same
# machine reaches the database through the existing cluster, a start with
# nothing to do is quiet, and a failing database step or a cluster folder its
# owner cannot write stops it with a message, the latter before installing or
# building anything; an existing folder its owner owns is used even where the
# folder above it is not the owner's to write.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
chmod 755 "$work"
bin=/usr/lib/postgresql/15/bin
passed=0
failed=0

as_pg() { if [ "$(id -u)" -eq 0 ]; then (cd / && runuser -u postgres -- "$@"); else "$@"; fi; }
cleanup() {
  for d in "$work"/pg*/data; do
    [ -f "$d/postmaster.pid" ] && as_pg "$bin/pg_ctl" -D "$d" -m immediate stop >/dev/null 2>&1
  done
  chmod -R u+w "$work" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

ok() { echo "ok: $1"; passed=$((passed + 1)); }
bad() { echo "FAILED: $1"; failed=$((failed + 1)); }
check() { # description, command...
  local what="$1"
  shift
  if "$@"; then ok "$what"; else bad "$what"; fi
}

# A port below the range the kernel hands out to outgoing connections: the
# other tests' clients, running meanwhile, may hold any port of that range,
# and the server could not listen on it.
free_port() {
  local low=32768 rest p
  read -r low rest </proc/sys/net/ipv4/ip_local_port_range 2>/dev/null || true
  [ "$low" -gt 21000 ] || low=61000
  for p in $(shuf -i 20000-$((low - 1)) -n 40); do
    if ! (: </dev/tcp/127.0.0.1/"$p") 2>/dev/null; then
      echo "$p"
      return
    fi
  done
  return 1
}
port="$(free_port)" || { echo "no free port"; exit 1; }

cluster() { # folder name: a folder the cluster's owner may write
  mkdir -p "$work/$1"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$work/$1"
  echo "$work/$1/data"
}
run() { # home, log, extra environment...
  local home="$1" log="$2"
  shift 2
  env -u XDG_CONFIG_HOME -u PGSERVICEFILE -u PGPASSFILE -u PGPASSWORD HOME="$home" RIV2_PGPORT="$port" \
    RIV2_PGDATA="$data" "$@" "$root/scripts/run" --no-start >"$log" 2>&1
}
key() { # home, key: the value in section QALDB
  awk -v k="$2" '/^\[/ { s = $0 } s == "[QALDB]" && index($0, k "=") == 1 { print substr($0, length(k) + 2) }' \
    "$1/.config/RIV2/riv2.ini"
}
reaches_login() { # home: the client's own source and password open the database and find the administrator
  local n
  n="$(env -u PGPASSFILE PGPASSFILE=/dev/null PGSERVICEFILE="$1/.pg_service.conf" PGPASSWORD="$(key "$1" PASS)" \
    psql -X -w -tA "service=$(key "$1" SOURCE) user=postgres" \
    -c "SELECT COUNT(*) FROM \"RIV2\".\"M_USER\" WHERE \"USERID\" = 'admin'" 2>/dev/null)"
  [ "$n" = "1" ]
}
mode() { stat -c %a "$1"; }

data="$(cluster pg)"

# Home 1: a failed start cleared the data source; the user's own settings stay.
h1="$work/home1"
mkdir -p "$h1/.config/RIV2"
printf '[QALDB]\nPASS=\nSOURCE=\nUSER=nurse1\n\n[MAINSELECT]\nBYOCD=3\nKACD=12\n' >"$h1/.config/RIV2/riv2.ini"
chmod 644 "$h1/.config/RIV2/riv2.ini"
if run "$h1" "$work/run1.log"; then ok "first start prepares everything"; else bad "first start"; cat "$work/run1.log"; fi
check "first start says it creates the cluster" grep -q "creating the database cluster" "$work/run1.log"
check "first start says it creates the tables" grep -q "creating the tables" "$work/run1.log"
check "the data source is set" test "$(key "$h1" SOURCE)" = RIV2
check "the password is set" test -n "$(key "$h1" PASS)"
check "the last user ID stays" test "$(key "$h1" USER)" = nurse1
check "the user's own section stays" grep -qx 'BYOCD=3' "$h1/.config/RIV2/riv2.ini"
check "the user's own section keeps every key" grep -qx 'KACD=12' "$h1/.config/RIV2/riv2.ini"
check "the settings file is owner-only" test "$(mode "$h1/.config/RIV2/riv2.ini")" = 600
check "the settings folder is owner-only" test "$(mode "$h1/.config/RIV2")" = 700
check "the password file is owner-only" test "$(mode "$h1/.pgpass")" = 600
check "home 1 reaches the login" reaches_login "$h1"

# Nothing to do: quiet.
run "$h1" "$work/run2.log"
check "a start with nothing to do succeeds quietly" test ! -s "$work/run2.log"
[ -s "$work/run2.log" ] && cat "$work/run2.log"

# Home 2: a fresh home on the same machine, the cluster already there.
h2="$work/home2"
mkdir -p "$h2"
if run "$h2" "$work/run3.log"; then ok "a second home starts"; else bad "a second home starts"; cat "$work/run3.log"; fi
check "the second home is told access is restored" grep -q "restoring access" "$work/run3.log"
check "home 2 reaches the login" reaches_login "$h2"
run "$h1" "$work/run4.log"
check "home 1 reaches the login again after its next start" reaches_login "$h1"

# A database step that fails (the port taken by another server): a message, no start.
data="$(cluster pg2)"
h3="$work/home3"
mkdir -p "$h3"
if run "$h3" "$work/run5.log"; then bad "a failed database step stops"; else ok "a failed database step stops"; fi
check "the failure is told" grep -q "the program is not started" "$work/run5.log"
check "the failure names the port" grep -q "RIV2_PGPORT" "$work/run5.log"

# A cluster folder below one its owner cannot write: one sentence, nothing made.
ro="$work/ro"
mkdir -p "$ro"
if [ "$(id -u)" -eq 0 ]; then owner=postgres; else owner="$(id -un)"; chmod 555 "$ro"; fi
data="$ro/sub/data"
h4="$work/home4"
mkdir -p "$h4"
# Said before any package or build step: those tools are stand-ins that leave a mark.
stubs="$work/stubs"
mkdir -p "$stubs"
for tool in dpkg-query apt-get cmake ninja; do
  printf '#!/bin/sh\ntouch "%s/built"\nexit 1\n' "$work" >"$stubs/$tool"
  chmod 755 "$stubs/$tool"
done
if run "$h4" "$work/run6.log" PATH="$stubs:$PATH"; then bad "an unwritable cluster folder stops"; else ok "an unwritable cluster folder stops"; fi
check "the failure names the folder and who must write it" \
  grep -qF "$ro must be writable by the user $owner" "$work/run6.log"
check "no raw mkdir or permission error" sh -c "! grep -qiE 'mkdir|permission denied' '$work/run6.log'"
check "nothing is created below it" test ! -e "$ro/sub"
check "nothing is created in the home" test ! -e "$h4/.pgpass"
check "nothing is installed or built first" test ! -e "$work/built"
grep -q "must be writable" "$work/run6.log" || cat "$work/run6.log"

# More folders it refuses in one sentence, before anything is installed or
# built: one to be made right below a folder its owner cannot write, an
# existing one its owner cannot write, and (as root) one its owner could
# write but does not own. Each: description|folder|the sentence.
cases=("to be made below an unwritable folder|$ro/data|$ro must be writable by the user $owner")
locked="$(cluster locked)"
mkdir -m 755 "$locked" # as root, root's: postgres cannot write it
[ "$(id -u)" -eq 0 ] || chmod 555 "$locked"
cases+=("an existing one its owner cannot write|$locked|$locked must be writable by the user $owner")
if [ "$(id -u)" -eq 0 ]; then
  theirs="$(cluster theirs)"
  mkdir -m 777 "$theirs"
  cases+=("an existing one of another user|$theirs|$theirs must belong to the user postgres")
fi
n=6
for c in "${cases[@]}"; do
  IFS='|' read -r what data said <<<"$c"
  n=$((n + 1))
  rm -f "$work/built"
  if run "$h4" "$work/run$n.log" PATH="$stubs:$PATH"; then bad "refused: $what"; else ok "refused: $what"; fi
  check "$what: the sentence names the folder and its user" grep -qF "$said" "$work/run$n.log"
  check "$what: nothing is made in it" sh -c "[ ! -e '$data' ] || [ -z \"\$(ls -A '$data')\" ]"
  check "$what: nothing is installed or built first" test ! -e "$work/built"
  grep -qF "$said" "$work/run$n.log" || cat "$work/run$n.log"
done

# An existing folder its owner owns, below one that owner cannot write:
# empty, it becomes the cluster; a cluster already, it starts again. The
# server's socket and log are in the cluster's own folder then.
port="$(free_port)" || { echo "no free port"; exit 1; }
data="$work/pgown/data"
mkdir -p "$work/pgown"
mkdir -m 755 "$data"
if [ "$(id -u)" -eq 0 ]; then chown postgres: "$data"; else chmod 555 "$work/pgown"; fi
h5="$work/home5"
mkdir -p "$h5"
if run "$h5" "$work/run20.log"; then ok "an existing empty folder is used"; else
  bad "an existing empty folder is used"
  cat "$work/run20.log"
  as_pg cat "$data/server.log"
fi
check "the empty folder becomes the cluster" as_pg test -f "$data/PG_VERSION"
check "the server's log is in the cluster's folder" as_pg test -s "$data/server.log"
check "home 5 reaches the login" reaches_login "$h5"
as_pg "$bin/pg_ctl" -D "$data" -w stop >/dev/null 2>&1
if run "$h5" "$work/run21.log"; then ok "an existing cluster folder is used"; else bad "an existing cluster folder is used"; cat "$work/run21.log"; fi
check "home 5 reaches the login after the server's restart" reaches_login "$h5"
h6="$work/home6"
mkdir -p "$h6"
if run "$h6" "$work/run22.log"; then ok "a second home starts on it"; else bad "a second home starts on it"; cat "$work/run22.log"; fi
check "the second home's access is restored through the socket in the cluster's folder" reaches_login "$h6"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
