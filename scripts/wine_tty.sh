#!/usr/bin/env bash
# Runs a Wine program in a pseudo-terminal (a detached tmux session of its own) and saves
# the rendered screen, for tests of console programs.
#
#   wine_tty.sh -o SCREEN_FILE [-s COLSxROWS] [-t SECONDS] [ACTION...] -- PROGRAM [ARGS...]
#
# ACTIONs run in order while the program runs:
#   -w TEXT   wait until the screen shows TEXT
#   -k KEYS   send KEYS with tmux send-keys (for example C-c)
#   -p SECS   pause
# The screen is captured once the program has ended (or at the time-out, -t, default 30),
# the session is killed in every case, and the script exits with the program's exit
# status (8 bits, as Wine reports it), 124 at the time-out or a failed -w.
# The Wine environment (WINEPREFIX, WINEDEBUG, WINEDLLOVERRIDES) is taken from the caller;
# the loader is WINE_LOADER, by default /usr/lib/wine/wine64.
set -u

usage() {
  echo "usage: $0 -o SCREEN_FILE [-s COLSxROWS] [-t SECONDS] [-w TEXT|-k KEYS|-p SECS]... -- PROGRAM [ARGS...]" >&2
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
    -w | -k | -p) actions+=("$1" "$2") ;;
    *) usage ;;
  esac
  shift 2
done
[ "${1:-}" = "--" ] && [ $# -ge 2 ] && [ -n "$screen_file" ] || usage
shift
[[ $size =~ ^([0-9]+)x([0-9]+)$ ]] || usage
cols=${BASH_REMATCH[1]} rows=${BASH_REMATCH[2]}
loader=${WINE_LOADER:-/usr/lib/wine/wine64}

# A tmux server of our own, its socket in our own folder, holding one uniquely named session.
name="wine-tty-$$-$RANDOM"
work=$(mktemp -d) || exit 1
tmux_() { tmux -S "$work/tmux.socket" "$@"; }
cleanup() {
  tmux_ kill-session -t "$name" >/dev/null 2>&1
  tmux_ kill-server >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

# The pane runs the program, records its exit status, then stays open so that the
# screen can still be read.
{
  printf 'cd %q || exit 1\n' "$PWD"
  printf '%q ' "$loader" "$@"
  printf '\necho $? > %q\nexec sleep 3600\n' "$work/status"
} >"$work/run.sh"

tmux_ -f /dev/null new-session -d -s "$name" -x "$cols" -y "$rows" "bash $work/run.sh" || exit 1
deadline=$((SECONDS + timeout))

screen() { tmux_ capture-pane -p -t "$name"; }
result=0
set -- "${actions[@]}"
while [ $# -gt 0 ]; do
  case "$1" in
    -w)
      until screen | grep -qF -- "$2"; do
        if [ $SECONDS -ge $deadline ] || [ -s "$work/status" ]; then
          echo "wine_tty: the screen never showed '$2'" >&2
          result=124
          break 2
        fi
        sleep 0.1
      done
      ;;
    -k) tmux_ send-keys -t "$name" "$2" ;;
    -p) sleep "$2" ;;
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
