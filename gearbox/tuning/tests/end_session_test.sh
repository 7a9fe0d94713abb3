#!/usr/bin/env bash
# The end of the user's session under Wine, for a host that has loaded user32.dll
# (gearbox_end_session_host.exe) running a tuning session of game-sim against the nexacore
# and FramewatchAPI stand-ins, in a Wine prefix of its own (the end of the session ends
# every process of its server):
#   1. no display: no window can be made; the session says so once, runs, and Ctrl-C still
#      ends it with PrefMax back at 10000;
#   2. on a display of its own (Xvfb, a free display number): the window's own tests
#      (gearbox_end_session_window_test); then, once the session has lowered PrefMax, what
#      another process can post or send to the window (gearbox_end_session_poster) ends
#      neither the window nor the session, and `wineboot --end-session --force` sends
#      WM_QUERYENDSESSION and WM_ENDSESSION to the top-level windows, hidden ones included,
#      and ends the processes; PrefMax must be back at 10000 in the stand-in's state; and
#      again with the stand-in slow to answer a PrefMax read (8 s, beyond the window's 4 s
#      wait for the teardown), when the window puts PrefMax back itself and says so.
# The Xvfb server, the wineserver and every Wine process of the test are ended on every way
# out.
#   end_session_test.sh WINE_TTY_SCRIPT BIN_DIR NEXACORE_DLL PREFIX
# The Wine environment (WINEDEBUG, WINEDLLOVERRIDES, WINE_LOADER) comes from ctest, which
# takes it from cmake/wine.env; PREFIX replaces the suite's WINEPREFIX.
set -u
[ $# -eq 4 ] || { echo "usage: $0 WINE_TTY_SCRIPT BIN_DIR NEXACORE_DLL PREFIX" >&2; exit 2; }
wine_tty=$1 bin=$2 nexacore=$3 prefix=$4
if [ -z "${WINE_LOADER:-}" ]; then
  echo "end_session_test: WINE_LOADER must come from the environment (ctest sets it from cmake/wine.env)" >&2
  exit 2
fi
loader=$WINE_LOADER
# wine_start and wine_stop: the prefix's lock, its own persistent server, its boot.
# shellcheck source=scripts/wine.sh
. "$(dirname "$wine_tty")/wine.sh" || exit 2
command -v Xvfb >/dev/null || { echo "end_session_test: Xvfb is not installed (Debian's xvfb; make test installs it)" >&2; exit 1; }

work=$(mktemp -d) || { echo "end_session_test: cannot create a temporary folder" >&2; exit 1; }
nexa_dir="$prefix/drive_c/windows/system32/Norvane/NEXA"
no_window_line="Unable to create the end-session window: a sign-out or shutdown will not restore PrefMax"
game_pid= xvfb_pid= tty_pid=
failed=0

stop_game() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null && wait "$game_pid" 2>/dev/null
  game_pid=
}
stop_xvfb() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=
    rm -f "$work/xvfb.pid"
  fi
}
cleanup() {
  [ -n "$tty_pid" ] && kill "$tty_pid" 2>/dev/null && wait "$tty_pid" 2>/dev/null
  stop_game
  # Ends every Wine process of the prefix's server and the server itself.
  wine_stop
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
# Should this script be killed outright (a ctest time-out), a watcher of its own ends the
# X server and the prefix's server in its place.
script_pid=$$
(
  exec {WINE_LOCK_FD}>&- 2>/dev/null
  while kill -0 "$script_pid" 2>/dev/null; do sleep 1; done
  [ -s "$work/xvfb.pid" ] && kill "$(cat "$work/xvfb.pid")"
  WINEPREFIX=$prefix "$WINE_SERVER" -k
  rm -rf "$work"
) </dev/null >/dev/null 2>&1 &

fail() {
  echo "FAILED: $1"
  echo "--- screen"
  sed -e 's/[[:space:]]*$//' "$work/screen" 2>/dev/null | grep -v '^$'
  echo "--- game-sim"
  cat "$work/game-sim.log" 2>/dev/null
  echo "---"
  failed=1
}

reg() { "$loader" reg "$@" </dev/null >/dev/null 2>&1; }
# A DWORD of the stand-ins' registry state, in decimal.
reg_dword() {
  local hex
  hex=$("$loader" reg query "$1" /v "$2" </dev/null 2>/dev/null | tr -d '\r' | awk -v name="$2" '$1 == name { print $3 }')
  [ -n "$hex" ] && printf '%d\n' "$hex"
}
prefmax() { reg_dword 'HKLM\SOFTWARE\NexaStandin\State' PrefMax; }

# The prefix's server (and its boot, which makes the prefix on first use), with the
# stand-ins installed and their state reset.
start_wine() {
  wine_start "$prefix" end_session_test || { echo "FAILED: Wine did not start for $prefix"; exit 1; }
  mkdir -p "$nexa_dir" && cp "$nexacore" "$nexa_dir/nexacore.dll" || { echo "FAILED: cannot install nexacore.dll"; exit 1; }
  reg delete 'HKLM\SOFTWARE\NexaStandin' /f
  reg delete 'HKLM\SOFTWARE\FramewatchStandin' /f
  cat >"$work/pnp_conf.json" <<'JSON'
[{"D3D_usage_up_threshold": 95, "D3D_usage_down_threshold": 85, "D3D_usage_CPU_bound_indicator": 70,
  "kSleepTime": 100, "process_name": "game-sim.exe", "kWindowSize": 500.0,
  "GPUTelemetryPeriod": 100, "Model": "kestrel"}]
JSON
}

# game-sim in the background, once it has printed its start line.
start_game() {
  rm -f "$work/game-sim.log"
  (cd "$work" && exec "$loader" "$bin/game-sim.exe" --seconds 120 </dev/null >"$work/game-sim.log" 2>&1) &
  game_pid=$!
  local deadline=$((SECONDS + 60))
  until grep -q '^game-sim: process ' "$work/game-sim.log" 2>/dev/null; do
    if ! kill -0 "$game_pid" 2>/dev/null || [ $SECONDS -ge $deadline ]; then
      grep -q '^game-sim: process ' "$work/game-sim.log" 2>/dev/null && break
      fail "game-sim did not start (no start line within 60 s)"
      exit 1
    fi
    sleep 0.1
  done
}

# An X server of the test's own on a display number it chose as free (-displayfd).
start_xvfb() {
  exec {display_fd}>"$work/display"
  Xvfb -displayfd "$display_fd" -nolisten tcp -screen 0 640x480x24 </dev/null >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  echo "$xvfb_pid" >"$work/xvfb.pid"
  exec {display_fd}>&-
  local deadline=$((SECONDS + 30))
  until [ -s "$work/display" ] && grep -q '^[0-9][0-9]*$' "$work/display"; do
    if ! kill -0 "$xvfb_pid" 2>/dev/null || [ $SECONDS -ge $deadline ]; then
      echo "FAILED: Xvfb did not start; its output:"
      cat "$work/xvfb.log"
      exit 1
    fi
    sleep 0.1
  done
  export DISPLAY=":$(cat "$work/display")"
}

# 1. No display: no window, the line once, and a session that still runs and ends on Ctrl-C.
unset DISPLAY
start_wine
start_game
(cd "$work" && bash "$wine_tty" -o "$work/screen" -s 120x45 -t 120 -w "NEXA Init ..." \
  -u "grep -qF 'after_pref_max=9804' game-sim.exe_*.csv" -k C-c -- \
  "$bin/gearbox_end_session_host.exe" game-sim.exe 1)
status=$?
stop_game
[ $status -eq 0 ] || fail "no display: exit status $status, expected 0"
lines=$(grep -cF -- "$no_window_line" "$work/screen")
[ "$lines" = 1 ] || fail "no display: the screen shows '$no_window_line' $lines times, expected once"
grep -qF "host: AutoPnPTuning returned 0" "$work/screen" || fail "no display: the session did not return 0"
[ "$(prefmax)" = 10000 ] || fail "no display: PrefMax not back at 10000 after Ctrl-C"
wine_stop
rm -f "$work"/*.csv

# 2. A display: the window in a process of its own (gearbox_end_session_window_test), what
# another process can send it, the end of the user's session, and a framework that is slow
# to answer then.
start_xvfb
start_wine
if ! "$loader" "$bin/gearbox_end_session_window_test.exe" </dev/null >"$work/window-test.log" 2>&1; then
  echo "FAILED: gearbox_end_session_window_test:"
  tr -d '\r' <"$work/window-test.log"
  failed=1
fi
wine_stop

# A session of game-sim on the display, once the controller has stepped PrefMax down (the
# window was made before the framework session was opened); `lowered` is that PrefMax.
start_display_session() {
  start_wine
  start_game
  (cd "$work" && exec bash "$wine_tty" -o "$work/screen" -s 120x45 -t 180 -- \
    "$bin/gearbox_end_session_host.exe" game-sim.exe 1) &
  tty_pid=$!
  local deadline=$((SECONDS + 120))
  until [ "$(prefmax)" != "" ] && [ "$(prefmax)" -lt 10000 ]; do
    if ! kill -0 "$tty_pid" 2>/dev/null || [ $SECONDS -ge $deadline ]; then
      fail "$1: the session did not lower PrefMax within 120 s"
      exit 1
    fi
    sleep 0.2
  done
  lowered=$(prefmax)
}

# Ends the user's session as the system does; `final` is PrefMax right after, read at once:
# the teardown (or the restore) must have run before the window answered WM_ENDSESSION. (The
# end of the session ends game-sim too, and a session without a window would then put
# PrefMax back on its own, a sample later.) The session's run then ends.
end_user_session() {
  "$loader" wineboot --end-session --force </dev/null >"$work/wineboot.log" 2>&1
  local boot_status=$?
  final=$(prefmax)
  wait "$tty_pid"
  tty_pid=
  stop_game
  [ $boot_status -eq 0 ] || fail "$1: wineboot --end-session --force exited with $boot_status: $(cat "$work/wineboot.log")"
  grep -qF -- "$no_window_line" "$work/screen" && fail "$1: no window was made on the display $DISPLAY"
  [ "$final" = 10000 ] ||
    fail "$1: PrefMax is $final after the end of the user's session, expected 10000 (it was $lowered)"
  wine_stop
  rm -f "$work"/*.csv
}

# How often the stand-in was called for an operation or a command text (which holds blanks:
# `reg query` separates its columns with four).
calls() {
  local hex
  hex=$("$loader" reg query 'HKLM\SOFTWARE\NexaStandin\Calls' </dev/null 2>/dev/null | tr -d '\r' |
    awk -F '    ' -v name="$1" '$2 == name { print $4 }')
  [ -n "$hex" ] && printf '%d\n' "$hex"
}

# What another process can post or send to the window ends neither the window nor the
# session; the end of the user's session still puts PrefMax back.
start_display_session "messages from another process"
poster=$("$loader" "$bin/gearbox_end_session_poster.exe" </dev/null 2>&1 | tr -d '\r')
[ "$poster" = "poster: 1 windows" ] || fail "messages from another process: the poster said '$poster', expected 'poster: 1 windows'"
kill -0 "$tty_pid" 2>/dev/null || fail "messages from another process: the session ended"
[ "$(calls DestroySession)" = "" ] || fail "messages from another process: the session was torn down"
end_user_session "messages from another process"

# A framework call of the sampling thread that takes longer than the window's wait for the
# teardown: the window puts PrefMax back itself before it answers.
get_prefmax='execute-primitive TCPU GET_PERF_PREFERENCE_MAX'
start_display_session "a slow framework"
reg add 'HKLM\SOFTWARE\NexaStandin\Faults\CommandDelayMs' /v "$get_prefmax" /t REG_DWORD /d 8000 /f
begun=$(calls "$get_prefmax")
deadline=$((SECONDS + 30))
until [ "$(calls "$get_prefmax")" != "$begun" ]; do
  if [ $SECONDS -ge $deadline ]; then
    fail "a slow framework: no PrefMax read began within 30 s of the delay"
    exit 1
  fi
  sleep 0.1
done
end_user_session "a slow framework"
grep -qF "The process ends before the tuning session's teardown: PrefMax put back to 10000" "$work/screen" ||
  fail "a slow framework: the session did not say that it put PrefMax back itself"

[ $failed -eq 0 ] && echo "the end of the user's session put PrefMax back, also with a slow framework, nothing another process sent reached the session, and the session said once when it had no window"
exit $failed
