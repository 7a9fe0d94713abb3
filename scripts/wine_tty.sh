#!/usr/bin/env bash
# Runs a Wine program in a pseudo-terminal (a detached tmux session of its own) and saves
# the rendered screen, for tests of console programs.
#
#   wine_tty.sh -o SCREEN_FILE [-s COLSxROWS] [-t SECONDS] [ACTION...] -- PROGRAM [ARGS...]
#
# ACTIONs run in order while the program runs:
#   -w TEXT   wait until the screen shows TEXT
#   -u CMD    wait until the shell command CMD succeeds (run by bash in the current
#             folder, its output discarded)
#   -k KEYS   send KEYS with tmux send-keys (for example C-c)
# Waits end at the time-out (-t, default 30 s, for the whole run) or when the program ends.
# The screen is captured once the program has ended (or at the time-out), the session is
# killed in every case, and the script exits with the program's exit status (8 bits, as
# Wine reports it), 124 at the time-out or a failed wait.
# The Wine environment (WINEPREFIX, WINEDEBUG, WINEDLLOVERRIDES, and WINE_LOADER, the
# loader that runs PROGRAM) is taken from the caller: scripts/wine.sh sets it, and so does
# ctest for the tests, both from cmake/wine.env.
set -u

usage() {
  echo "usage: $0 -o SCREEN_FILE [-s COLSxROWS] [-t SECONDS] [-w TEXT|-u CMD|-k KEYS]... -- PROGRAM [ARGS...]" >&2
  exit 2
}

screen_file= size=80x24 timeout=30
actions=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  [ $# -ge 2 ] || usage
  case "$1" in
    -o) screen_file=$2 ;;
    -s) size=$2 ;;
    -t) timeout=$2 ;;
    -w | -u | -k) actions+=("$1" "$2") ;;
    *) usage ;;
  esac
  shift 2
done
[ "${1:-}" = "--" ] && [ $# -ge 2 ] && [ -n "$screen_file" ] || usage
shift
[[ $size =~ ^([0-9]+)x([0-9]+)$ ]] || usage
cols=${BASH_REMATCH[1]} rows=${BASH_REMATCH[2]}
if [ -z "${WINE_LOADER:-}" ] || [ -z "${WINEPREFIX:-}" ]; then
  echo "wine_tty: WINE_LOADER and WINEPREFIX must be set by the caller (scripts/wine.sh or ctest, from cmake/wine.env)" >&2
  exit 2
fi

# A tmux server of our own, its socket in our own folder, holding one uniquely named session.
name="wine-tty-$$-$RANDOM"
work=$(mktemp -d) || { echo "wine_tty: cannot create a temporary folder" >&2; exit 1; }
tmux_() { tmux -S "$work/tmux.socket" "$@"; }
cleanup() {
  tmux_ kill-session -t "$name" >/dev/null 2>&1
  tmux_ kill-server >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

# The pane runs the program, records its exit status, then stays open so that the screen
# can still be read, until this script ends, however it ends: the tmux server goes with
# the pane, and nothing is left behind even when this script is killed.
{
  printf 'cd %q || exit 1\n' "$PWD"
  printf '%q ' "$WINE_LOADER" "$@"
  printf '\necho $? > %q\nexec tail --pid=%d -f /dev/null\n' "$work/status" "$$"
} >"$work/run.sh"

tmux_ -f /dev/null new-session -d -s "$name" -x "$cols" -y "$rows" "bash $work/run.sh" ||
  { echo "wine_tty: tmux could not start the session" >&2; exit 1; }
deadline=$((SECONDS + timeout))

screen() { tmux_ capture-pane -p -t "$name"; }
# wait_until WHAT COMMAND...: polls COMMAND until it succeeds; fails at the time-out or
# once the program has ended.
wait_until() {
  local what=$1
  shift
  until "$@"; do
    if [ $SECONDS -ge $deadline ] || [ -s "$work/status" ]; then
      echo "wine_tty: $what" >&2
      return 1
    fi
    sleep 0.1
  done
}
screen_shows() { screen | grep -qF -- "$1"; }
command_succeeds() { bash -c "$1" >/dev/null 2>&1; }

result=0
set -- "${actions[@]}"
while [ $# -gt 0 ]; do
  case "$1" in
    -w) wait_until "the screen never showed '$2'" screen_shows "$2" || { result=124; break; } ;;
    -u) wait_until "this never succeeded: $2" command_succeeds "$2" || { result=124; break; } ;;
    -k) tmux_ send-keys -t "$name" "$2" ;;
  esac
  shift 2
done

until [ -s "$work/status" ] || [ $SECONDS -ge $deadline ]; do sleep 0.1; done
screen >"$screen_file"
if [ $result -eq 0 ]; then
  if [ -s "$work/status" ]; then
    result=$(cat "$work/status")
  else
    echo "wine_tty: the program did not end within $timeout s" >&2
    result=124
  fi
fi
exit "$result"
