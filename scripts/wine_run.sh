#!/bin/bash
# wine_run.sh LOADER PROGRAM ARGS...: runs a Windows test program under Wine for ctest.
# Now and then, on a loaded machine, Wine ends a program with a failure status before the
# program has printed anything: the program never reached its own code, so nothing was
# tested. A test program always prints before it runs a test, so such a run is started
# once more, saying so; its second outcome, whatever it is, is the result. Any run that
# printed something keeps its status as it is.
set -u
loader=$1
shift
out=$(mktemp) && err=$(mktemp) || { echo "wine_run: cannot create temporary files" >&2; exit 1; }
trap 'rm -f "$out" "$err"' EXIT

"$loader" "$@" >"$out" 2>"$err"
status=$?
if [ $status -ne 0 ] && [ ! -s "$out" ] && [ ! -s "$err" ]; then
  echo "wine_run: Wine ended $1 with status $status before it printed anything; starting it once more" >&2
  "$loader" "$@" >"$out" 2>"$err"
  status=$?
fi
cat "$out"
cat "$err" >&2
exit $status
