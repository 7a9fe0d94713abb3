#!/usr/bin/env bash
# Tuning sessions under Wine, each in a pseudo-terminal, against the nexacore and
# FramewatchAPI stand-ins and a running game-sim:
#   1. the closed loop: PrefMax steps down while the GPU is busy, the CSV log can be read
#      by another process while the session runs, three swap chains grow the frame-rate
#      array, Ctrl-C ends the session with its teardown lines and PrefMax back at 10000;
#   2. the target exits: the status area shows it and the session ends with 0;
#   3. a target that is not running: ": not found" and -1;
#   4. a stream that cannot be started: reported, and the session still runs;
#   5. an injected "no data" status: shown, and sampling goes on;
#   6. a host that unloads gearbox.dll after a session: its later Ctrl-C reaches the
#      host's own handler instead of a handler that is gone;
#   7. fwInitialize raising a runtime error from inside FramewatchAPI.dll: gearbox catches
#      it across the library boundary, reports it and goes on;
#   8. fwGetGPUData raising an exception of no standard class in the sampling thread, after
#      PrefMax was stepped down: reported, and the teardown puts PrefMax back at 10000;
#   9. a host built as Microsoft's compiler builds one (gearbox_msvc_host.exe) passing the
#      target's name as Microsoft's std::string: the closed loop, Ctrl-C, the teardown and
#      the host's own end with the session's result;
#  10. the same host with a target name of more than 15 characters, on the Universal C
#      Runtime's heap: the session runs for that name and gearbox frees its block.
#   session_tty_test.sh WINE_TTY_SCRIPT BIN_DIR NEXACORE_DLL
# The Wine environment (WINEPREFIX, WINEDEBUG, WINEDLLOVERRIDES, WINE_LOADER) comes from
# ctest, which takes it from cmake/wine.env.
set -u
[ $# -eq 3 ] || { echo "usage: $0 WINE_TTY_SCRIPT BIN_DIR NEXACORE_DLL" >&2; exit 2; }
wine_tty=$1 bin=$2 nexacore=$3
if [ -z "${WINE_LOADER:-}" ] || [ -z "${WINEPREFIX:-}" ]; then
  echo "session_tty_test: WINE_LOADER and WINEPREFIX must come from the environment (ctest sets them from cmake/wine.env)" >&2
  exit 2
fi
loader=$WINE_LOADER
work=$(mktemp -d) || { echo "session_tty_test: cannot create a temporary folder" >&2; exit 1; }
nexa_dir="$WINEPREFIX/drive_c/windows/system32/Norvane/NEXA"
game_pid=
game_exe=$bin/game-sim.exe
failed=0

reg() { "$loader" reg "$@" </dev/null >/dev/null 2>&1; }
# set_fault NAME TYPE DATA: a fault of the frame-metrics stand-in, for the next session.
set_fault() {
  reg add 'HKLM\SOFTWARE\FramewatchStandin\Faults' /v "$1" /t "$2" /d "$3" /f ||
    fail "cannot set the stand-in's fault $1 in the registry"
}
reset_standins() {
  reg delete 'HKLM\SOFTWARE\NexaStandin' /f
  reg delete 'HKLM\SOFTWARE\FramewatchStandin' /f
}
stop_game() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null && wait "$game_pid" 2>/dev/null
  game_pid=
}
cleanup() {
  stop_game
  reset_standins
  rm -f "$nexa_dir/nexacore.dll"
  rmdir "$nexa_dir" "$(dirname "$nexa_dir")" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A DWORD of the stand-ins' registry state, in decimal.
reg_dword() {
  local hex
  hex=$("$loader" reg query "$1" /v "$2" </dev/null 2>/dev/null | tr -d '\r' | awk -v name="$2" '$1 == name { print $3 }')
  [ -n "$hex" ] && printf '%d\n' "$hex"
}
# start_game ARGS...: game-sim in the background, once it has printed its start line,
# which it does when its frame report exists. Ends the test when that line does not come.
start_game() {
  rm -f "$work/game-sim.log"
  (cd "$work" && exec "$loader" "$game_exe" "$@" </dev/null >"$work/game-sim.log" 2>&1) &
  game_pid=$!
  local deadline=$((SECONDS + 60))
  until grep -q '^game-sim: process ' "$work/game-sim.log" 2>/dev/null; do
    if ! kill -0 "$game_pid" 2>/dev/null || [ $SECONDS -ge $deadline ]; then
      grep -q '^game-sim: process ' "$work/game-sim.log" 2>/dev/null && break
      echo "FAILED: game-sim $* did not start (no start line within 60 s); its output:"
      cat "$work/game-sim.log" 2>/dev/null
      exit 1
    fi
    sleep 0.1
  done
}
# session NAME EXPECTED_STATUS [wine_tty actions...] -- PROGRAM ARGS: runs one session in
# a fresh working folder with pnp_conf.json; the screen is left in $work/screen.
session() {
  local name=$1 expected=$2
  shift 2
  (cd "$work" && bash "$wine_tty" -o "$work/screen" -s 100x45 -t 90 "$@")
  local status=$?
  if [ "$status" -ne "$expected" ]; then
    fail "$name: exit status $status, expected $expected"
  fi
}
fail() {
  echo "FAILED: $1"
  echo "--- screen"
  sed -e 's/[[:space:]]*$//' "$work/screen" | grep -v '^$'
  echo "--- game-sim"
  cat "$work/game-sim.log" 2>/dev/null
  echo "--- the frame-metrics stand-in's faults and calls"
  "$loader" reg query 'HKLM\SOFTWARE\FramewatchStandin' /s </dev/null 2>/dev/null | tr -d '\r' | grep -v '^$'
  echo "---"
  failed=1
}
screen_has() { grep -qF -- "$1" "$work/screen"; }
expect_screen() { screen_has "$2" || fail "$1: the screen lacks '$2'"; }
# The teardown's two lines, in this order, as the last lines of the session.
expect_teardown() {
  local tail
  tail=$(sed -e 's/[[:space:]]*$//' -e 's/^\^C//' "$work/screen" | grep -v '^$' | tail -n 2)
  [ "$tail" = "$(printf 'NEXA init PrefMax to 10000 ...\nNEXA Destroy ...')" ] ||
    fail "$1: the session did not end with its teardown lines"
}
fresh_folder() {
  rm -rf "$work"/*.csv "$work/screen" "$work/snapshot"
  cat >"$work/pnp_conf.json" <<'JSON'
[{"D3D_usage_up_threshold": 95, "D3D_usage_down_threshold": 85, "D3D_usage_CPU_bound_indicator": 70,
  "kSleepTime": 100, "process_name": "game-sim.exe", "kWindowSize": 500.0,
  "GPUTelemetryPeriod": 100, "Model": "kestrel"}]
JSON
  reset_standins
}

mkdir -p "$nexa_dir"
cp "$nexacore" "$nexa_dir/nexacore.dll" || exit 1

# The session prints "Hit Ctrl-C" before its Ctrl-C handler is registered and "NEXA Init"
# after: a Ctrl-C is sent only once the session shows it can take one.
#
# 1. The closed loop, Ctrl-C, and the log read while the session runs. Ctrl-C comes once
# the log shows the first step down and another process has read it.
fresh_folder
start_game --seconds 60 --swap-chains 3
(
  deadline=$((SECONDS + 90))
  while [ $SECONDS -lt $deadline ]; do
    log=$(ls "$work"/game-sim.exe_*.csv 2>/dev/null | head -n 1)
    if [ -n "$log" ] && [ "$(wc -l <"$log")" -ge 6 ]; then
      (cd "$work" && "$loader" "$bin/read_shared.exe" "$(basename "$log")" </dev/null 2>/dev/null >"$work/snapshot.part")
      mv "$work/snapshot.part" "$work/snapshot"
      break
    fi
    sleep 0.2
  done
) &
reader=$!
session "closed loop" 0 -w "Hit Ctrl-C" \
  -u "grep -qF 'before_pref_max=10000after_pref_max=9804' game-sim.exe_*.csv && [ -e snapshot ]" \
  -k C-c -- "$bin/gearbox-cli.exe" tune game-sim.exe 1
wait "$reader"
stop_game
expect_teardown "closed loop"
[ "$(reg_dword 'HKLM\SOFTWARE\NexaStandin\State' PrefMax)" = 10000 ] || fail "closed loop: PrefMax not back at 10000"
grep -q '^TimeStamp,FPS_Valid' "$work/snapshot" 2>/dev/null && [ "$(grep -c 'old_state' "$work/snapshot")" -ge 5 ] ||
  fail "closed loop: the log could not be read by another process while the session ran"
grep -q 'before_pref_max=10000after_pref_max=9804' "$work"/game-sim.exe_*.csv ||
  fail "closed loop: PrefMax never stepped down from 10000 while the GPU was busy"
[ "$(reg_dword 'HKLM\SOFTWARE\FramewatchStandin\Calls' fwGetFramesPerSecondData.MaxCountOnEntry)" = 3 ] ||
  fail "closed loop: the frame-rate array did not grow to three swap chains"

# 2. The target exits on its own.
fresh_folder
start_game --seconds 4
session "target exits" 0 -- "$bin/gearbox-cli.exe" tune game-sim.exe 0
stop_game
expect_screen "target exits" "FW_STATUS::FW_STATUS_PROCESS_NOT_EXIST"
expect_teardown "target exits"

# 3. No such process.
fresh_folder
session "not running" 255 -- "$bin/gearbox-cli.exe" tune nothere.exe 0
expect_screen "not running" "nothere.exe: not found"
screen_has "NEXA Init" && fail "not running: the framework session was opened"

# 4. The stream cannot be started: the session runs, its samples carry the API's status.
fresh_folder
set_fault fwStartStream REG_DWORD 8
start_game --seconds 60
session "stream refused" 0 -w "Hit Ctrl-C" -w "FW_STATUS::FW_STATUS_INVALID_SESSION" -w "NEXA Init ..." -k C-c -- \
  "$bin/gearbox-cli.exe" tune game-sim.exe 0
stop_game
expect_screen "stream refused" "Process Name Not Found."
expect_teardown "stream refused"

# 5. "No data" from the frame-rate query: shown, and the controller still steps.
fresh_folder
set_fault fwGetFramesPerSecondData REG_DWORD 2
start_game --seconds 60
session "no data" 0 -w "FW_STATUS::FW_STATUS_NO_DATA" \
  -u '[ "$(cat game-sim.exe_*.csv | grep -c old_state)" -ge 5 ]' -k C-c -- "$bin/gearbox-cli.exe" tune game-sim.exe 1
stop_game
expect_teardown "no data"
[ "$(grep -c 'old_state' "$work"/game-sim.exe_*.csv 2>/dev/null)" -ge 5 ] ||
  fail "no data: sampling did not go on"

# 6. gearbox.dll unloaded after a session: Ctrl-C must reach the host's handler.
fresh_folder
session "unload" 0 -w "NEXA Init ..." -k C-c -w "press Ctrl-C (gearbox loaded)" -k C-c -w "taken by gearbox" \
  -w "press Ctrl-C (gearbox unloaded)" -k C-c -- "$bin/gearbox_unload_probe.exe"
expect_screen "unload" "probe: session returned 0"
expect_screen "unload" "probe: taken by gearbox"
expect_screen "unload" "probe: taken by the probe"

# 7. An exception from the frame-metrics library's fwInitialize.
fresh_folder
set_fault fwInitializeThrows REG_SZ runtime_error
set_fault ThrowMessage REG_SZ "no provider"
session "fwInitialize raises" 255 -- "$bin/gearbox-cli.exe" tune nothere.exe 0
expect_screen "fwInitialize raises" "fwInitialize caused std::runtime exception 'no provider'"
expect_screen "fwInitialize raises" "nothere.exe: not found"

# 8. An exception of no standard class from FramewatchAPI.dll in the sampling thread, once
# PrefMax has been stepped down: reported, and the session tears down with PrefMax back at
# 10000; the host goes on to its own end.
fresh_folder
start_game --seconds 60
raise_gpu="$(printf '%q' "$loader") reg add 'HKLM\SOFTWARE\FramewatchStandin\Faults' /v fwGetGPUDataThrows /t REG_SZ /d custom /f"
session "sampling raises" 0 -w "NEXA Init ..." \
  -u "grep -qF 'after_pref_max=9804' game-sim.exe_*.csv && $raise_gpu </dev/null >/dev/null 2>&1" \
  -- "$bin/gearbox-cli.exe" tune game-sim.exe 1
stop_game
expect_screen "sampling raises" "SamplingThread: an exception of unknown kind was caught"
expect_teardown "sampling raises"
[ "$(reg_dword 'HKLM\SOFTWARE\NexaStandin\State' PrefMax)" = 10000 ] || fail "sampling raises: PrefMax not back at 10000"

# 9 and 10. A host built by clang in Microsoft's mode. The screen ends with the teardown's
# lines, then the host's own once the session has returned (HOST_LINES): its result and,
# for a long name, what became of the name's block.
#   msvc_host_session NAME TARGET HOST_LINES
msvc_host_session() {
  local name=$1 target=$2 host_lines=$3
  fresh_folder
  start_game --seconds 60
  session "$name" 0 -w "Hit Ctrl-C" \
    -u "grep -qF 'after_pref_max=9804' ${target}_*.csv" \
    -k C-c -- "$bin/gearbox_msvc_host.exe" msvc "$target" 1
  stop_game
  expect_screen "$name" "Process Name: $target"
  grep -qF 'before_pref_max=10000after_pref_max=9804' "$work/${target}"_*.csv 2>/dev/null ||
    fail "$name: no log for $target with PrefMax stepped down"
  [ "$(reg_dword 'HKLM\SOFTWARE\NexaStandin\State' PrefMax)" = 10000 ] || fail "$name: PrefMax not back at 10000"
  local expected tail
  expected=$(printf 'NEXA init PrefMax to 10000 ...\nNEXA Destroy ...\n%s' "$host_lines")
  tail=$(sed -e 's/[[:space:]]*$//' -e 's/^\^C//' "$work/screen" | grep -v '^$' |
    tail -n "$(wc -l <<<"$expected")")
  [ "$tail" = "$expected" ] ||
    fail "$name: the session did not end with its teardown lines and then the host's lines"
}
msvc_host_session "Microsoft-built host" game-sim.exe "host: AutoPnPTuning returned 0"
game_exe="$work/game-sim-with-a-long-name.exe"
cp "$bin/game-sim.exe" "$game_exe" || fail "cannot copy game-sim.exe"
msvc_host_session "Microsoft-built host, a long name" game-sim-with-a-long-name.exe \
  "$(printf 'host: AutoPnPTuning returned 0\nhost: the block of process_name_arg was freed')"
game_exe=$bin/game-sim.exe

[ $failed -eq 0 ] && echo "all tuning sessions behaved as expected"
exit $failed
