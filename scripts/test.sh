#!/usr/bin/env bash
# make test: prerequisites, the format check, the layer check, the configure check of a
# Windows tree without Wine, the three builds and their suites (native, tsan, windows), one
# summary line per suite at the end. Exits non-zero when anything failed.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root" || exit 1
# shellcheck source=scripts/wine.sh
. scripts/wine.sh || exit 1
# shellcheck source=scripts/build_tree.sh
. scripts/build_tree.sh

scripts/deps.sh || exit 1

status=0
summaries=()
notes=()
results=$(mktemp -d) || { echo "test: cannot create a temporary folder" >&2; exit 1; }
cleanup() {
  wine_stop
  rm -rf "$results"
}
trap cleanup EXIT

# Every tracked C++ file as clang-format-14 formats it with the root .clang-format.
check_format() {
  local files output bad
  files=$(git ls-files -- '*.cpp' '*.h' '*.inc') || { echo "format: cannot list the tracked files (git ls-files failed)"; return 1; }
  [ -n "$files" ] || { echo "format: git lists no C++ file"; return 1; }
  mapfile -t files <<<"$files"
  output=$(clang-format-14 --dry-run --Werror "${files[@]}" 2>&1) && {
    echo "format: ${#files[@]} files as .clang-format says"
    return 0
  }
  bad=$(printf '%s\n' "$output" | sed -n 's/^\(.*\):[0-9]*:[0-9]*: \(error\|warning\): .*/\1/p' | sort -u)
  if [ -z "$bad" ]; then
    printf '%s\n' "$output"
    echo "format: clang-format-14 failed"
    return 1
  fi
  while read -r file; do
    echo "format: $file differs from .clang-format (clang-format-14 -i $file)"
  done <<<"$bad"
  return 1
}

# A Windows tree configured with the Wine parts off, as a configure on Windows itself takes
# it: every Wine-only piece must be behind LUMORA_WINE.
check_windows_configure() {
  local log
  log=$(mktemp) || return 1
  if with_build_lock test build/windows-nowine cmake --preset windows-nowine >"$log" 2>&1; then
    echo "configure: the Windows tree configures without Wine (build/windows-nowine)"
    rm -f "$log"
    return 0
  fi
  cat "$log"
  rm -f "$log"
  echo "configure: the Windows tree does not configure without Wine (preset windows-nowine)"
  return 1
}

# run_suite PRESET LABEL JOBS [SELECTION_ARGS...]
run_suite() {
  local preset=$1 label=$2 jobs=$3 ctest_status line
  shift 3
  local junit="$results/$preset.junit.xml"
  ctest --test-dir "build/$preset" --output-on-failure --no-tests=error -j"$jobs" --output-junit "$junit" "$@"
  ctest_status=$?
  line=$(scripts/ctest_summary.sh "$label" "build/$preset" "$junit" "$ctest_status" "$@") || status=1
  summaries+=("$line")
}

if ! check_format; then
  notes+=("format: tracked C++ files differ from .clang-format (listed above)")
  status=1
fi
if ! scripts/check_layers.sh; then
  notes+=("layers: a layer includes one above it (listed above)")
  status=1
fi
if ! check_windows_configure; then
  notes+=("configure: the Windows tree without Wine does not configure (see above)")
  status=1
fi

if build_preset test native; then
  run_suite native native 2
else
  summaries+=("native: 0 passed, 1 failed (build failed)")
  status=1
fi

if build_preset test native-tsan; then
  run_suite native-tsan tsan 2
else
  summaries+=("tsan: 0 passed, 1 failed (build failed)")
  status=1
fi

if build_preset test windows; then
  if wine_start "$root/build/windows/wine" test; then
    run_suite windows windows 1
  else
    summaries+=("windows: 0 passed, 1 failed (wine did not start)")
    status=1
  fi
  wine_stop
else
  summaries+=("windows: 0 passed, 1 failed (build failed)")
  status=1
fi

echo
printf '%s\n' "${summaries[@]}"
[ ${#notes[@]} -gt 0 ] && printf '%s\n' "${notes[@]}"
exit $status
