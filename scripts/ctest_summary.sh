#!/usr/bin/env bash
# Prints "LABEL: N passed, N failed" (", N skipped" when any were) from a ctest JUnit file.
# A test that did not run (skipped, disabled, not built) is never counted as passed.
# Exit status 0 only when nothing failed and at least one test ran.
set -u
label=$1 junit=$2
if [ ! -s "$junit" ]; then
  echo "$label: 0 passed, 1 failed (no test results)"
  exit 1
fi
passed=$(grep -c '<testcase .*status="run"' "$junit")
failed=$(grep -c '<testcase .*status="fail"' "$junit")
skipped=$(grep -cE '<testcase .*status="(notrun|disabled)"' "$junit")
line="$label: $passed passed, $failed failed"
[ "$skipped" -gt 0 ] && line="$line, $skipped skipped"
echo "$line"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
