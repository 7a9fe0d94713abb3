#!/usr/bin/env bash
# scripts/tests/run_windows_test.sh PREFIX: scripts/run-windows.sh as a person runs it, in
# the Wine prefix PREFIX of its own (kept between runs, created on first use), against the
# programs of build/windows (ctest runs it once they are built):
#   - a program named with and without ".exe" is the build's (without it, the old script
#     handed a program it did not find to Wine, which said "ShellExecuteEx failed");
#   - the framework stand-in is installed where gearbox.dll looks for it, and the
#     stand-in's state set in one run is there in the next;
#   - one of Wine's own programs runs by its name, and the exit status is the program's;
#   - a name that is no program is refused in words, with 125, before Wine starts;
#   - a program of the build that is missing is built, its target only (dmft-responder,
#     which only make bench runs, is deleted from build/windows/bin for that);
#   - a companion (--with) is ready before the program starts, lumora-foreground stops at
#     the end of its input when the program ends, and one still running is ended with the
#     prefix, nothing of the prefix left running;
#   - lumora-foreground at a terminal (wine_tty.sh) runs until Ctrl-C, with a companion
#     not waited for: the prefix's server, which sets the terminal's modes for it, is not
#     stopped by SIGTTOU (it was, and the run hung);
#   - an installed LumoraSvc that started with the prefix is said, and so is why
#     lumora-foreground then ends with 183.
set -u
prefix=${1:?usage: run_windows_test.sh PREFIX}
root=$(cd "$(dirname "$0")/../.." && pwd)
script="$root/scripts/run-windows.sh"
export RUN_WINDOWS_PREFIX=$prefix
# ctest's Wine environment names the tests' prefix; the script sets its own.
unset WINEPREFIX
work=$(mktemp -d) || { echo "run_windows_test: cannot create a temporary folder" >&2; exit 1; }
trap 'rm -rf "$work"' EXIT
failures=0

# run NAME ARGS...: runs the script, its output in $work/NAME.out and .err, its status in
# $status.
run() {
  local name=$1
  shift
  "$script" "$@" </dev/null >"$work/$name.out" 2>"$work/$name.err"
  status=$?
  tr -d '\r' <"$work/$name.out" >"$work/$name.txt"
}
failed() {
  echo "FAILED: $*"
  local file
  for file in "$work/$last.out" "$work/$last.err"; do
    [ -f "$file" ] && { echo "--- ${file##*/}"; tr -d '\r' <"$file"; }
  done
  failures=$((failures + 1))
}
expect_status() { [ "$status" -eq "$1" ] || failed "$last: exit $status, expected $1"; }
expect_out() { grep -qF -- "$1" "$work/$last.txt" || failed "$last: the output does not show '$1'"; }
expect_err() { grep -qF -- "$1" "$work/$last.err" || failed "$last: standard error does not show '$1'"; }
check() {
  last=$1
  shift
  run "$last" "$@"
}

# A LumoraSvc left installed by an interrupted run of this test.
if grep -qi 'Services\\\\LumoraSvc\]' "$prefix/system.reg" 2>/dev/null; then
  run cleanup lumorahost -remove
fi
run reset reg delete 'HKLM\SOFTWARE\NexaStandin' /f
# The framework stand-in as a new prefix has it: not there.
rm -f "$prefix/drive_c/windows/system32/Norvane/NEXA/nexacore.dll"

check set-without-exe gearbox-cli prefmax set 6000
expect_status 0
expect_err "installed the framework stand-in build/windows/standins/nexacore.dll as C:\windows\system32\Norvane\NEXA\nexacore.dll"
cmp -s "$root/build/windows/standins/nexacore.dll" "$prefix/drive_c/windows/system32/Norvane/NEXA/nexacore.dll" ||
  failed "nexacore.dll is not installed in $prefix/drive_c/windows/system32/Norvane/NEXA"
check get-with-exe gearbox-cli.exe prefmax get
expect_status 0
expect_out "PrefMax: 6000"
check wine-program reg delete 'HKLM\SOFTWARE\NexaStandin' /f
expect_status 0
check exit-status cmd /c exit 7
expect_status 7

check unknown-name no-such-program --help
expect_status 125
expect_err "no-such-program is no program of the Windows build"
cat "$work/unknown-name.out" "$work/unknown-name.err" | grep -q ShellExecuteEx &&
  failed "unknown-name: Wine was asked to start it"

check companion --with lumora-foreground dmft-sim --phase 640x480,nv12,10,30
expect_status 0
expect_out "dmft-sim: connected to the service"
expect_err "started lumora-foreground beside dmft-sim; it is ready"
expect_err "the companion lumora-foreground ended at the end of its input, exit 0"
grep -qF "LumoraSvc in OnStop" "$prefix-logs/lumora-foreground.log" ||
  failed "companion: lumora-foreground's log has no stop (LumoraSvc in OnStop)"

# A program of the build that is missing is built (its target only), then runs; here a
# companion ready at a text of its own, ending at the end of its input.
rm -f "$root/build/windows/bin/dmft-responder.exe"
check build-missing --with dmft-responder --ready 'dmft-responder: ready' dmft-sim --phase 640x480,nv12,10,30
expect_status 0
expect_err "building dmft-responder (cmake --build build/windows --target dmft-responder)"
expect_err "started dmft-responder beside dmft-sim; it is ready"
expect_err "the companion dmft-responder ended at the end of its input, exit 0"
[ -f "$root/build/windows/bin/dmft-responder.exe" ] || failed "build-missing: dmft-responder.exe was not built"

check still-running --with 'game-sim --seconds 0' cmd /c exit 3
expect_status 3
expect_err "started game-sim beside cmd; it is ready"
expect_err "the companion game-sim was still running and was ended with the prefix"
(
  export WINEPREFIX=$prefix
  # shellcheck source=scripts/wine.sh
  . "$root/scripts/wine.sh" && [ ! -S "$(wine_socket)" ]
) || failed "still-running: the prefix's wineserver is still running after the script ended"

# At a terminal, as a person runs it from an interactive shell, whose programs start with
# SIGTTOU and SIGTTIN at their defaults (tmux's panes start with both ignored, so they are
# reset): lumora-foreground reads its input from the terminal, for which the prefix's
# server sets the terminal's modes. A server in a background process group that does not
# ignore SIGTTOU is stopped there, and the run hangs. Here lumora-foreground, fed by a
# companion dmft-sim that is not waited for (it waits for the service itself), runs until
# Ctrl-C.
last=terminal
rm -f "$prefix-logs/dmft-sim.log"
# wine_tty.sh runs WINE_LOADER PROGRAM...: here env, which resets the two signals.
WINE_LOADER=env WINEPREFIX=$prefix bash "$root/scripts/wine_tty.sh" -o "$work/terminal.out" -s 120x40 -t 60 \
  -u "grep -q 'requests:' '$prefix-logs/dmft-sim.log'" -k C-c -- \
  --default-signal=SIGTTOU,SIGTTIN "$script" --with 'dmft-sim --phase 640x480,nv12,30,30' --ready '' lumora-foreground \
  >"$work/terminal.err" 2>&1
status=$?
tr -d '\r' <"$work/terminal.out" >"$work/terminal.txt"
expect_status 0
expect_out "TeardownKoSDKSupport return: OK (0)"
grep -qF "stale 0, torn 0, foreign 0, missing 0, extra 0" "$prefix-logs/dmft-sim.log" ||
  failed "terminal: dmft-sim was not served (its log: $(tr -d '\r' <"$prefix-logs/dmft-sim.log" 2>/dev/null | tail -n 1))"

check install lumorahost -install
expect_status 0
check already-running lumora-foreground
expect_status 183
expect_err "LumoraSvc is installed in this prefix"
expect_err "lumora-foreground ended with 183 (ERROR_ALREADY_EXISTS): another instance of the effects host runs in this prefix: LumoraSvc"
check remove lumorahost -remove
expect_status 0
expect_out "LumoraSvc is removed."

if [ "$failures" -gt 0 ]; then
  echo "run_windows_test: $failures checks failed"
  exit 1
fi
echo "run_windows_test: every check passed"
