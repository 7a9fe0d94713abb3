#!/usr/bin/env bash
# Under Wine in a 30-column pseudo-terminal:
# 1. a two-row status, then a one-row status in its place: the screen shows the second
#    text alone, the rest of the first blanked, and the next line just below the area;
# 2. the same program with standard output redirected to a file, the console still
#    there: InitConsole fails, the program says so and exits 2.
#   console_tty_test.sh WINE_TTY_SCRIPT PROBE_EXE
set -u
wine_tty=$1 probe=$2
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
failed=0

# check NAME EXPECTED_STATUS STATUS EXPECTED_SCREEN SCREEN_FILE (trailing blanks ignored)
check() {
  local actual
  actual=$(sed -e 's/[[:space:]]*$//' "$5")
  if [ "$3" -ne "$2" ] || [ "$actual" != "$4" ]; then
    echo "$1: exit status $3 (expected $2); screen:"
    cat -A "$5"
    failed=1
  else
    echo "$1: as expected"
  fi
}

# 9: FW_STATUS::FW_STATUS_SERVICE_SESSIONS_FULL (42 characters, two rows of 30);
# 19: FW_STATUS::FW_STATUS_ERROR (26 characters, one row).
bash "$wine_tty" -o "$work/screen" -s 30x8 -t 60 -- "$probe" 9 19
check "two statuses" 0 $? \
  "$(printf '%s\n' "above the area" "FW_STATUS::FW_STATUS_ERROR" "done")" "$work/screen"

windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }
bash "$wine_tty" -o "$work/screen" -s 30x8 -t 60 -- \
  cmd /c "$(windows_path "$probe")" 9 ">" "$(windows_path "$work/out.txt")"
check "standard output redirected" 2 $? "no console" "$work/screen"

exit $failed
