#!/usr/bin/env bash
# Prints "LABEL: N passed, N failed" (", N skipped" when any were) for one ctest run, and
# exits 0 only when the run is both green and complete:
#   - ctest itself exited 0 (it does not when a test failed or when a test program's
#     discovery failed);
#   - the JUnit file holds at least as many test cases as ctest -N lists for the same build
#     and selection, so no listed test went without a result;
#   - for a whole suite (no selection arguments): every test program of the build
#     (BUILD_DIR/test_programs.txt, written by cmake/testing.cmake) contributed at least
#     one test, so a program whose test listing came out empty is not left out unseen;
#   - nothing failed and at least one test ran.
# A test that did not run (skipped, disabled, not built) is never counted as passed; each
# check that fails is said on standard error and counted as a failure in the line.
#   ctest_summary.sh LABEL BUILD_DIR JUNIT CTEST_STATUS [SELECTION_ARGS...]
# ctest -N runs test discovery again when it is out of date, so for the Windows build the
# wineserver must still be up.
set -u
[ $# -ge 4 ] || { echo "usage: $0 LABEL BUILD_DIR JUNIT CTEST_STATUS [SELECTION_ARGS...]" >&2; exit 2; }
label=$1 build_dir=$2 junit=$3 ctest_status=$4
shift 4

problems=()
problem() {
  echo "$label: CHECK FAILED: $1" >&2
  problems+=("$2")
}

passed=0 failed=0 skipped=0 results=0
if [ -s "$junit" ]; then
  passed=$(grep -c '<testcase .*status="run"' "$junit")
  failed=$(grep -c '<testcase .*status="fail"' "$junit")
  skipped=$(grep -cE '<testcase .*status="(notrun|disabled)"' "$junit")
  results=$(grep -c '<testcase ' "$junit")
else
  problem "ctest wrote no test results ($junit)" "no test results"
fi
extra_failures=0

if [ "$ctest_status" -ne 0 ]; then
  problem "ctest exited with status $ctest_status (a test failed, or a test program's discovery failed: see ctest's output above)" \
    "ctest exited with $ctest_status"
fi

# The tests ctest lists for this selection, and those of them without a result. When the
# listing itself fails (as it does when a discovery fails), there is nothing to compare.
listing=$(ctest --test-dir "$build_dir" -N "$@" 2>&1)
listing_status=$?
listed_names=$(printf '%s\n' "$listing" | sed -n 's/^ *Test *#[0-9]*: //p')
listed=0
[ -n "$listed_names" ] && listed=$(printf '%s\n' "$listed_names" | wc -l)
if [ $listing_status -ne 0 ]; then
  problem "ctest -N exited with status $listing_status, so the tests could not be listed (see ctest's output above)" \
    "ctest -N exited with $listing_status"
elif [ "$results" -lt "$listed" ]; then
  missing=$((listed - results))
  result_names=""
  [ -s "$junit" ] && result_names=$(grep -o '<testcase name="[^"]*"' "$junit" | sed -e 's/^<testcase name="//' -e 's/"$//' \
    -e 's/&lt;/</g' -e 's/&gt;/>/g' -e 's/&quot;/"/g' -e "s/&apos;/'/g" -e 's/&amp;/\&/g')
  problem "the JUnit file holds $results test cases, ctest -N lists $listed; without a result: $(
    comm -23 <(printf '%s\n' "$listed_names" | sort) <(printf '%s\n' "$result_names" | sort) | head -n 20 | paste -sd ' ')" \
    "listed tests without a result: $missing"
  extra_failures=$((extra_failures + missing))
fi

# Every test program of the build has a test in the listing (whole suites only: a
# selection may leave a program out on purpose).
if [ $# -eq 0 ] && [ $listing_status -eq 0 ]; then
  programs_file="$build_dir/test_programs.txt"
  if [ ! -f "$programs_file" ]; then
    problem "$programs_file is missing: the build tree was not configured by this tree's cmake/testing.cmake" \
      "no list of test programs"
  else
    commands=$(ctest --test-dir "$build_dir" -N --show-only=json-v1 2>/dev/null)
    empty=0
    while read -r program; do
      [ -n "$program" ] || continue
      if ! printf '%s\n' "$commands" | grep -qF "\"$program\""; then
        problem "the test program $program contributed no test (its test listing came out empty)" ""
        empty=$((empty + 1))
      fi
    done <"$programs_file"
    if [ $empty -gt 0 ]; then
      problems+=("test programs that listed no test: $empty")
      extra_failures=$((extra_failures + empty))
    fi
  fi
fi

[ "$passed" -gt 0 ] || [ ${#problems[@]} -gt 0 ] || problem "no test ran" "no test ran"

failed=$((failed + extra_failures))
[ ${#problems[@]} -gt 0 ] && [ "$failed" -eq 0 ] && failed=1
line="$label: $passed passed, $failed failed"
[ "$skipped" -gt 0 ] && line="$line, $skipped skipped"
if [ ${#problems[@]} -gt 0 ]; then
  reasons=""
  for reason in "${problems[@]}"; do
    [ -n "$reason" ] && reasons="${reasons:+$reasons; }$reason"
  done
  line="$line ($reasons)"
fi
echo "$line"
[ ${#problems[@]} -eq 0 ] && [ "$failed" -eq 0 ]
