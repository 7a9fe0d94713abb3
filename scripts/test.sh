#!/usr/bin/env bash
# make test: prerequisites, both builds, both suites, one summary line per suite.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root" || exit 1
# shellcheck source=scripts/wine.sh
. scripts/wine.sh

scripts/deps.sh || exit 1

status=0
summaries=()

build() {
  local preset=$1
  if ! cmake --preset "$preset" >"build-$preset.configure.log" 2>&1; then
    cat "build-$preset.configure.log" >&2
    echo "$preset: configure failed" >&2
    return 1
  fi
  rm -f "build-$preset.configure.log"
  cmake --build --preset "$preset" || { echo "$preset: build failed" >&2; return 1; }
}

# run_suite PRESET LABEL [ctest args...]
run_suite() {
  local preset=$1 label=$2
  shift 2
  local junit="$root/build/$preset/junit.xml"
  rm -f "$junit"
  ctest --test-dir "build/$preset" --output-on-failure --output-junit "$junit" "$@"
  summaries+=("$(scripts/ctest_summary.sh "$label" "$junit")") || status=1
  scripts/ctest_summary.sh "$label" "$junit" >/dev/null || status=1
}

if build native; then
  run_suite native native -j2
else
  summaries+=("native: 0 passed, 1 failed (build failed)")
  status=1
fi

if build windows; then
  trap wine_stop EXIT
  if wine_start "$root/build/windows"; then
    run_suite windows windows -j1
  else
    summaries+=("windows: 0 passed, 1 failed (wine did not start)")
    status=1
  fi
  wine_stop
  trap - EXIT
else
  summaries+=("windows: 0 passed, 1 failed (build failed)")
  status=1
fi

echo
printf '%s\n' "${summaries[@]}"
exit $status
