#!/usr/bin/env bash
# The console status area under Wine, drawn in a pseudo-terminal and read back.
#
# In a pseudo-terminal of 30 columns and 8 rows:
# 1. a two-row status, then a one-row status in its place: the screen shows the second
#    text alone, the rest of the first blanked, and the next line just below the area;
# 2. a two-row status with the cursor on the last row: one newline scrolls the text
#    above up by one row and the area takes the last two rows;
# 3. standard output redirected to a file, the console still there: InitConsole fails.
#   console_tty_test.sh WINE_TTY_SCRIPT PROBE_EXE
# The Wine environment (WINEPREFIX, WINEDEBUG, WINEDLLOVERRIDES, WINE_LOADER) comes from
# ctest, which takes it from cmake/wine.env.
set -u
[ $# -eq 2 ] || { echo "usage: $0 WINE_TTY_SCRIPT PROBE_EXE" >&2; exit 2; }
if [ -z "${WINE_LOADER:-}" ] || [ -z "${WINEPREFIX:-}" ]; then
  echo "console_tty_test: WINE_LOADER and WINEPREFIX must come from the environment (ctest sets them from cmake/wine.env)" >&2
  exit 2
fi
wine_tty=$1 probe=$2
work=$(mktemp -d) || { echo "console_tty_test: cannot create a temporary folder" >&2; exit 1; }
trap 'rm -rf "$work"' EXIT
failed=0

# check NAME EXPECTED_STATUS STATUS EXPECTED_SCREEN (trailing blanks ignored)
check() {
  local actual
  actual=$(sed -e 's/[[:space:]]*$//' "$work/screen")
  if [ "$3" -ne "$2" ] || [ "$actual" != "$4" ]; then
    echo "$1: exit status $3 (expected $2); screen:"
    cat -A "$work/screen"
    failed=1
  else
    echo "$1: as expected"
  fi
}
run() { bash "$wine_tty" -o "$work/screen" -s 30x8 -t 60 -- "$@"; }
lines() { printf '%s\n' "$@"; }

# 9: FW_STATUS::FW_STATUS_SERVICE_SESSIONS_FULL (42 characters, two rows of 30);
# 19: FW_STATUS::FW_STATUS_ERROR (26 characters, one row).
run "$probe" "print:above the area" init 9 19 print:done
check "shorter after longer" 0 $? "$(lines "above the area" "FW_STATUS::FW_STATUS_ERROR" "done")"

run "$probe" print:1 print:2 print:3 print:4 print:5 print:6 print:7 init 9
check "scroll at the last row" 0 $? \
  "$(lines 2 3 4 5 6 7 "FW_STATUS::FW_STATUS_SERVICE_S" "ESSIONS_FULL")"

windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }
run cmd /c "$(windows_path "$probe")" init 9 ">" "$(windows_path "$work/out.txt")"
check "standard output redirected" 2 $? "no console"

exit $failed
