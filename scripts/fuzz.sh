#!/usr/bin/env bash
# make fuzz: builds the native preset's fuzz targets and runs each for a long time.
#
# Each runs for FUZZ_SECONDS (default 600), one after the other, from its seed corpus.
# New inputs are kept in BUILD/fuzz/NAME/corpus, findings in BUILD/fuzz/NAME/artifacts,
# the fuzzer's own output in BUILD/fuzz/NAME/fuzz.log and the build's in BUILD/fuzz/build.log;
# BUILD is FUZZ_BUILD_DIR, by default build/native. What it prints: one line for the build,
# a line as each target starts and one as it ends (its runs, coverage points and features,
# or its finding), and a last line, the summary:
#   fuzz: 5 targets, 0 findings (dmft_config_fuzzer 32,700,000 runs, cov 212, ft 765; ...)
# It exits non-zero when a target found something or could not run.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root" || exit 1
seconds=${FUZZ_SECONDS:-600}
build=${FUZZ_BUILD_DIR:-build/native}

case $seconds in
  '' | *[!0-9]* | 0)
    echo "fuzz: FUZZ_SECONDS must be a whole number of seconds above 0, not '$seconds'" >&2
    exit 2 ;;
esac

# shellcheck source=scripts/build_tree.sh
. scripts/build_tree.sh
# shellcheck source=scripts/build_log.sh
. scripts/build_log.sh

scripts/deps.sh || { echo "fuzz: the packages the build needs are missing (see above)" >&2; exit 1; }
build_logged fuzz native "$build" "$build/fuzz/build.log" --target fuzzers || exit 1

# 1234567 -> 1,234,567
thousands() { sed -e ':a' -e 's/\([0-9]\)\([0-9]\{3\}\)\($\|,\)/\1,\2\3/' -e 'ta' <<<"$1"; }

runs=()
for run in "$build"/fuzz/*/run.txt; do
  [ -f "$run" ] && runs+=("$run")
done
if [ ${#runs[@]} -eq 0 ]; then
  echo "fuzz: no fuzz target was built: $build has no fuzz/*/run.txt (the native preset builds" \
    "them with clang; see cmake/fuzzing.cmake)" >&2
  exit 1
fi

status=0
findings=0
broken=0
results=()
found=()
index=0
for run in "${runs[@]}"; do
  index=$((index + 1))
  mapfile -t lines <"$run"
  fuzzer=${lines[0]} corpus=${lines[1]} seeds=${lines[2]} dict=${lines[3]:-}
  name=$(basename "$fuzzer")
  work=$(dirname "$run")
  log="$work/fuzz.log"
  mkdir -p "$work/artifacts" "$corpus"
  args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
        -artifact_prefix="$work/artifacts/")
  [ -n "$dict" ] && args+=(-dict="$dict")
  echo "fuzz: [$index/${#runs[@]}] $name for $seconds s (its output goes to $log)"
  if [ ! -x "$fuzzer" ]; then
    echo "fuzz: $name: its program $fuzzer is missing; build the target fuzzers again" >&2
    results+=("$name failed (no program)")
    broken=$((broken + 1))
    status=1
    continue
  fi
  "$fuzzer" "${args[@]}" "$corpus" "$seeds" >"$log" 2>&1
  exit_status=$?

  # libFuzzer's figures: the executions from its final stats (or its last status line),
  # coverage points and features from its last status line ("#N DONE cov: C ft: F ...").
  executed=$(sed -n 's/^stat::number_of_executed_units: *\([0-9]*\).*/\1/p' "$log" | tail -n 1)
  status_line=$(grep -E '^#[0-9]+[[:space:]]' "$log" | tail -n 1)
  [ -n "$executed" ] || executed=$(sed -n 's/^#\([0-9]*\).*/\1/p' <<<"$status_line")
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$status_line")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$status_line")
  figures="$(thousands "${executed:-0}") runs"
  [ -n "$cov" ] && figures+=", cov $cov"
  [ -n "$ft" ] && figures+=", ft $ft"
  results+=("$name $figures")

  artifact=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -n 1)
  if [ "$exit_status" -eq 0 ] && [ -z "$artifact" ]; then
    echo "fuzz: $name: $figures, no finding"
    continue
  fi
  status=1
  if [ -n "$artifact" ]; then
    findings=$((findings + 1))
    short=$(basename "$artifact")
    short=${short%-*}
    case $short in
      crash) kind=crash ;;
      timeout) kind="timeout (an input that ran past 10 s)" ;;
      oom) kind="memory overflow (past 2048 MB)" ;;
      leak) kind="memory leak" ;;
      slow-unit) kind="slow input" ;;
      *) kind=failure ;;
    esac
    # The sanitizer's or libFuzzer's one-line account of it.
    why=$(grep -E '^SUMMARY: |^==[0-9]+== ERROR: libFuzzer: ' "$log" | head -n 1 | sed 's/^==[0-9]*== //')
    found+=("$name $short $artifact")
    echo "fuzz: $name FOUND a $kind after $figures: $artifact" >&2
    [ -n "$why" ] && echo "fuzz:   $why" >&2
    echo "fuzz:   reproduce it with: $fuzzer $artifact (the whole report is in $log)" >&2
  else
    broken=$((broken + 1))
    echo "fuzz: $name ended with exit status $exit_status without writing a finding; the end of its output:" >&2
    tail -n 10 "$log" | sed 's/^/  /' >&2
    echo "fuzz:   the whole output is in $log" >&2
    results[-1]="$name failed (exit status $exit_status)"
  fi
done

summary="fuzz: ${#runs[@]} targets, $findings finding"
[ "$findings" -eq 1 ] || summary+="s"
[ "$broken" -gt 0 ] && summary+=", $broken failed to run"
if [ ${#found[@]} -gt 0 ]; then
  summary+=": $(printf '%s; ' "${found[@]}" | sed 's/; $//')"
fi
summary+=" ($(printf '%s; ' "${results[@]}" | sed 's/; $//'))"
echo "$summary"
exit $status
