#!/usr/bin/env bash
# scripts/run-windows.sh PROGRAM [ARGS...]: runs a program of the Windows build
# (build/windows/bin/PROGRAM, ".exe" added when missing) or, when the build has none of
# that name, one of Wine's own (reg, sc, regedit, ...), with ARGS, in the project's Wine
# prefix for such runs, build/run-wine (created on first use). The prefix's server is
# started and the prefix booted as for the tests (scripts/wine.sh); when the program ends,
# whatever it left running in the prefix is ended with that server. Standard input, output
# and error are the program's own; the exit status is the program's (Wine gives 8 bits).
set -u
root=$(cd "$(dirname "$0")/.." && pwd)

if [ $# -eq 0 ]; then
  echo "usage: scripts/run-windows.sh PROGRAM [ARGS...]" >&2
  exit 2
fi
"$root/scripts/deps.sh" || exit 1

bin="$root/build/windows/bin"
program=$1
shift
if [ -f "$bin/$program" ]; then
  program="$bin/$program"
elif [ -f "$bin/$program.exe" ]; then
  program="$bin/$program.exe"
elif [[ "$program" == *.exe ]] || [[ "$program" == */* ]]; then
  echo "run-windows: $bin/$program does not exist: build the Windows tree first (make test)" >&2
  exit 1
fi

# shellcheck source=scripts/wine.sh
. "$root/scripts/wine.sh" || exit 1
trap wine_stop EXIT
# The server and the processes of the boot go into process groups of their own (job
# control on while they start), so that a Ctrl-C typed at the terminal reaches the program
# only: the server would end at once on it, and every Wine process with it.
set -m
wine_start "$root/build/run-wine" run-windows || exit 1
set +m
# Wine hands the Ctrl-C on to the program as a console event; this script waits for the
# program's end and then ends the prefix's server.
trap ':' INT
"$WINE_LOADER" "$program" "$@" {WINE_LOCK_FD}>&-
