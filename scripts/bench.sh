#!/usr/bin/env bash
# make bench: the native benchmarks, optimised and without sanitizers, then under Wine the
# Windows build's scaler and the frame exchange (scripts/bench_wine.sh, which builds the
# Windows tree). A benchmark
# BM_X is measured beside its reference BM_X_Reference in the same run, and printed as
# the ratio of their CPU times (below 1: faster than the reference). A benchmark with a
# counter target_ns is printed against that target instead.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root" || exit 1
# shellcheck source=scripts/build_tree.sh
. scripts/build_tree.sh
scripts/deps.sh || exit 1
build_preset bench bench || exit 1

list=build/bench/benchmarks.txt
if [ ! -s "$list" ]; then
  echo "bench: no benchmarks are built yet"
  exit 0
fi
status=0
while read -r program; do
  [ -n "$program" ] || continue
  echo "== $(basename "$program")"
  output=$("$program" --benchmark_format=console --benchmark_color=false) || status=1
  printf '%s\n' "$output"
  printf '%s\n' "$output" | awk '
    $1 ~ /^BM_/ && ($5 == "ns" || $5 == "us" || $5 == "ms") {
      scale = ($5 == "us") ? 1000 : ($5 == "ms") ? 1000000 : 1
      cpu[$1] = $4 * scale
      order[++n] = $1
      for (f = 7; f <= NF; f++) if ($f ~ /^target_ns=/) { split($f, kv, "="); target[$1] = kv[2] }
    }
    END {
      for (i = 1; i <= n; i++) {
        name = order[i]
        if (name ~ /_Reference$/) continue
        if (name in target && target[name] > 0) {
          printf "%s: %.1f ns, target %.0f ns, ratio %.2f\n", name, cpu[name], target[name], cpu[name] / target[name]
          continue
        }
        ref = name "_Reference"
        if (ref in cpu && cpu[ref] > 0)
          printf "%s: %.1f ns, reference %.1f ns, ratio %.2f\n", name, cpu[name], cpu[ref], cpu[name] / cpu[ref]
      }
    }'
done <"$list"

# shellcheck source=scripts/bench_wine.sh
. scripts/bench_wine.sh || status=1
exit $status
