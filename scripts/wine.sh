# Wine session for the Windows build, sourced by the test and demo scripts.
# wine_start BUILD_DIR: a persistent wineserver of its own for the prefix BUILD_DIR/wine
# (created on first use), then the prefix booted with every stream closed, since the
# processes that boot keeps the booting process's streams open for the server's life.
# wine_stop: ends that server's Wine processes and the server itself, by its own id.

WINE_LOADER=/usr/lib/wine/wine64
WINE_SERVER=/usr/lib/wine/wineserver
WINE_SERVER_PID=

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
  export WINEPREFIX="$1/wine"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  mkdir -p "$WINEPREFIX"
  "$WINE_SERVER" -f -p </dev/null >/dev/null 2>&1 &
  WINE_SERVER_PID=$!
  local tries=0
  until [ -S "$(wine_socket)" ]; do
    if ! kill -0 "$WINE_SERVER_PID" 2>/dev/null || [ $tries -ge 100 ]; then
      echo "wine: the wineserver for $WINEPREFIX did not start" >&2
      return 1
    fi
    tries=$((tries + 1))
    sleep 0.1
  done
  "$WINE_LOADER" wineboot </dev/null >/dev/null 2>&1
}

wine_stop() {
  [ -n "$WINE_SERVER_PID" ] || return 0
  "$WINE_SERVER" -k </dev/null >/dev/null 2>&1
  local tries=0
  while kill -0 "$WINE_SERVER_PID" 2>/dev/null && [ $tries -lt 50 ]; do
    tries=$((tries + 1))
    sleep 0.1
  done
  kill "$WINE_SERVER_PID" 2>/dev/null
  wait "$WINE_SERVER_PID" 2>/dev/null
  WINE_SERVER_PID=
}
