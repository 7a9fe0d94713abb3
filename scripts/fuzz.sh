#!/usr/bin/env bash
# make fuzz: builds the native preset's fuzz targets and runs each for a long time.
#
# Each runs for FUZZ_SECONDS (default 600), one after the other, from its seed corpus.
# New inputs are kept in BUILD/fuzz/NAME/corpus, findings in BUILD/fuzz/NAME/artifacts;
# BUILD is FUZZ_BUILD_DIR, by default build/native.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root" || exit 1
seconds=${FUZZ_SECONDS:-600}
build=${FUZZ_BUILD_DIR:-build/native}

# shellcheck source=scripts/build_tree.sh
. scripts/build_tree.sh

configure_and_build_fuzzers() {
  cmake --preset native -B "$build" >/dev/null || { echo "fuzz: configure failed" >&2; return 1; }
  cmake --build "$build" --target fuzzers || { echo "fuzz: build failed" >&2; return 1; }
}

scripts/deps.sh || exit 1
with_build_lock fuzz "$build" configure_and_build_fuzzers || exit 1

status=0
found=0
for run in "$build"/fuzz/*/run.txt; do
  [ -f "$run" ] || continue
  found=1
  mapfile -t lines <"$run"
  fuzzer=${lines[0]} corpus=${lines[1]} seeds=${lines[2]} dict=${lines[3]:-}
  work=$(dirname "$run")
  args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
        -artifact_prefix="$work/artifacts/")
  [ -n "$dict" ] && args+=(-dict="$dict")
  echo "fuzz: $(basename "$fuzzer") for $seconds s"
  if "$fuzzer" "${args[@]}" "$corpus" "$seeds"; then
    echo "fuzz: $(basename "$fuzzer") ran clean"
  else
    echo "fuzz: $(basename "$fuzzer") found a failure; see $work/artifacts" >&2
    status=1
  fi
done
[ $found -eq 1 ] || { echo "fuzz: no fuzz targets were built" >&2; exit 1; }
exit $status
