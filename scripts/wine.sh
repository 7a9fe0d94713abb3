# Wine session for the Windows build, sourced by the test and demo scripts.
# wine_start PREFIX WHO: takes the prefix's lock (one user at a time: a second make test or
# demo waits, saying so), starts a persistent wineserver of its own for the prefix PREFIX
# (created on first use), then boots the prefix with every stream closed, since the
# processes that boot keeps the booting process's streams open for the server's life.
# wine_start PREFIX WHO BOOTLOG: the same, but the boot's standard error goes to the file
# BOOTLOG with the event log traced, so the strings of every event-log entry that a
# service writes later land there.
# wine_stop: ends that server's Wine processes and the server itself, by its own id, and
# gives the prefix up.
# The Wine programs and settings come from cmake/wine.env, which CMake reads too.

wine_env="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/cmake/wine.env"
# shellcheck source=cmake/wine.env
if ! . "$wine_env" || [ -z "${WINE_LOADER:-}" ] || [ -z "${WINE_SERVER:-}" ]; then
  echo "wine: $wine_env must set WINE_LOADER and WINE_SERVER" >&2
  return 1
fi
WINE_SERVER_PID=
WINE_LOCK_FD=

# The server's socket: Debian's Wine keeps it under a random folder in /tmp whose name
# the prefix's "wineserver" file holds; upstream Wine under /tmp/.wine-UID.
wine_socket() {
  local ids base="/tmp/.wine-$(id -u)"
  ids=$(stat -c '%d %i' "$WINEPREFIX") || return 1
  [ -s "$WINEPREFIX/wineserver" ] && base="/tmp/$(cat "$WINEPREFIX/wineserver")"
  # shellcheck disable=SC2086
  printf '%s/server-%x-%x/socket' "$base" $ids
}

wine_start() {
  local prefix=$1 who=$2 bootlog=${3:-}
  mkdir -p "$prefix" || { echo "$who: cannot create the Wine prefix $prefix" >&2; return 1; }
  exec {WINE_LOCK_FD}>"$prefix.lock" || { echo "$who: cannot open $prefix.lock" >&2; return 1; }
  if ! flock -n "$WINE_LOCK_FD"; then
    echo "$who: waiting for another user of the Wine prefix $prefix to finish" >&2
    flock "$WINE_LOCK_FD" || { echo "$who: cannot lock the Wine prefix $prefix" >&2; return 1; }
  fi
  export WINEPREFIX=$prefix WINEDEBUG WINEDLLOVERRIDES WINE_LOADER
  # The server and the processes of the boot outlive this script when it is killed; they
  # must not keep the prefix locked then.
  "$WINE_SERVER" -f -p </dev/null >/dev/null 2>&1 {WINE_LOCK_FD}>&- &
  WINE_SERVER_PID=$!
  local tries=0
  until [ -S "$(wine_socket)" ]; do
    if ! kill -0 "$WINE_SERVER_PID" 2>/dev/null || [ $tries -ge 100 ]; then
      echo "$who: the wineserver for $WINEPREFIX did not start" >&2
      return 1
    fi
    tries=$((tries + 1))
    sleep 0.1
  done
  if [ -n "$bootlog" ]; then
    # The processes of the boot (services.exe and the services it starts later) keep this
    # standard error and trace every event-log string into it.
    WINEDEBUG=-all,+eventlog "$WINE_LOADER" wineboot </dev/null >/dev/null 2>>"$bootlog" {WINE_LOCK_FD}>&-
  else
    "$WINE_LOADER" wineboot </dev/null >/dev/null 2>&1 {WINE_LOCK_FD}>&-
  fi
}

wine_stop() {
  if [ -n "$WINE_SERVER_PID" ]; then
    "$WINE_SERVER" -k </dev/null >/dev/null 2>&1
    local tries=0
    while kill -0 "$WINE_SERVER_PID" 2>/dev/null && [ $tries -lt 50 ]; do
      tries=$((tries + 1))
      sleep 0.1
    done
    kill "$WINE_SERVER_PID" 2>/dev/null
    wait "$WINE_SERVER_PID" 2>/dev/null
    WINE_SERVER_PID=
  fi
  if [ -n "$WINE_LOCK_FD" ]; then
    exec {WINE_LOCK_FD}>&-
    WINE_LOCK_FD=
  fi
}
