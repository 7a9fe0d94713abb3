#!/usr/bin/env bash
# make demo: the main job end to end under Wine, with what a person wants to look at
# left in build/demo. It runs in a Wine prefix of its own, build/demo-wine, so that what it
# installs there never meets the tests' prefix, and it can run beside make test.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root" || exit 1
# shellcheck source=scripts/wine.sh
. scripts/wine.sh || exit 1
# shellcheck source=scripts/build_tree.sh
. scripts/build_tree.sh
# shellcheck source=scripts/build_log.sh
. scripts/build_log.sh

out="$root/build/demo"
rm -rf "$out"
mkdir -p "$out/lumorahost" || { echo "demo: cannot create $out" >&2; exit 1; }

scripts/deps.sh || { echo "demo: the packages the demo needs are missing (see above)" >&2; exit 1; }
# Only what the demo runs: the deliverables, the stand-ins and the tools it drives; and,
# natively, the contact sheet of the before/after pairs. A line for each build, their
# output in build/demo/build-windows.log and build/demo/build-native.log.
build_logged demo windows build/windows build/demo/build-windows.log --target lumorahost \
  KoExpVima KoExpVimaStandin dmft-sim lumora-ctl gearbox gearbox-cli game-sim nexacore \
  FramewatchAPI || exit 1
build_logged demo native build/native build/demo/build-native.log --target contact-sheet || exit 1
contact_sheet="$root/build/native/tools/contact-sheet/contact-sheet"

trap wine_stop EXIT
wine_start "$root/build/demo-wine" demo "$out/lumorahost/eventlog.txt" || exit 1

bin="$root/build/windows/bin"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$root/build/windows/CMakeCache.txt")

# shellcheck source=scripts/demo_lumorahost.sh
. "$root/scripts/demo_lumorahost.sh"
echo
nexa="$WINEPREFIX/drive_c/windows/system32/Norvane/NEXA"
log="$out/gearbox-cli.log"

# The framework stand-in where gearbox looks for it, with its platform at the defaults.
mkdir -p "$nexa"
cp "$root/build/windows/standins/nexacore.dll" "$nexa/"
"$WINE_LOADER" reg delete 'HKLM\SOFTWARE\NexaStandin' /f >/dev/null 2>&1

cli() {
  echo "\$ gearbox-cli $*" | tee -a "$log"
  (cd "$bin" && "$WINE_LOADER" gearbox-cli.exe "$@") 2>&1 | tr -d '\r' | tee -a "$log"
  echo "  (exit ${PIPESTATUS[0]})" | tee -a "$log"
}

echo "== gearbox.dll: power controls through the framework stand-in"
cli prefmax get
cli prefmax set 6000
cli prefmax get
cli prefmax set 2099
cli pl get 0
cli pl get 1
cli pl set 0 15000
cli pl get 0
cli pl set 1 115001
cli turbo get 1
cli turbo2 1
cli pl get 1
cli oemvar 3 42

cli prefmax set 10000

# A tuning session of about 30 s against game-sim, in a pseudo-terminal, ended by Ctrl-C.
# game-sim is GPU bound at PrefMax 10000 (12 ms of GPU work, 6 ms of CPU work a frame);
# 20 s in, its scene lightens to 4 ms of GPU work, so the GPU is no longer the bottleneck.
echo
echo "== gearbox.dll: a 30 s tuning session of game-sim.exe (Ctrl-C at the end)"
tuning="$out/tuning"
mkdir -p "$tuning"
cat >"$tuning/pnp_conf.json" <<'JSON'
[{"D3D_usage_up_threshold": 95, "D3D_usage_down_threshold": 85, "D3D_usage_CPU_bound_indicator": 70,
  "kSleepTime": 100, "process_name": "game-sim.exe", "kWindowSize": 500.0,
  "GPUTelemetryPeriod": 100, "Model": "kestrel"}]
JSON
"$WINE_LOADER" reg delete 'HKLM\SOFTWARE\FramewatchStandin' /f >/dev/null 2>&1
# game-sim runs long enough for a 30 s log however slowly the session starts, and ends by
# itself should the demo stop early.
(cd "$tuning" && exec "$WINE_LOADER" "$bin/game-sim.exe" --seconds 180 --light-after 20 --light-gpu-ms 4 \
  </dev/null >"$tuning/game-sim.log" 2>&1) &
game=$!
# It prints its start line once its frame report exists; the session needs that report.
deadline=$((SECONDS + 60))
until grep -q '^game-sim: process ' "$tuning/game-sim.log" 2>/dev/null; do
  if ! kill -0 "$game" 2>/dev/null || [ $SECONDS -ge $deadline ]; then
    grep -q '^game-sim: process ' "$tuning/game-sim.log" 2>/dev/null && break
    echo "demo: game-sim did not start (no start line within 60 s); its output:" >&2
    cat "$tuning/game-sim.log" >&2
    exit 1
  fi
  sleep 0.1
done
# Ctrl-C once the log's TimeStamp (milliseconds since the controller started) reaches 30 s.
(cd "$tuning" && bash "$root/scripts/wine_tty.sh" -o "$tuning/console.txt" -s 100x45 -t 180 \
  -w "Hit Ctrl-C" -u "awk -F, 'FNR > 1 && \$1 + 0 >= 30000 { found = 1 } END { exit !found }' game-sim.exe_*.csv" \
  -k C-c -- "$bin/gearbox-cli.exe" tune game-sim.exe 1)
session=$?
kill "$game" 2>/dev/null
wait "$game" 2>/dev/null
sed -e 's/[[:space:]]*$//' "$tuning/console.txt" | grep -v '^$'
echo "  (exit $session)"

csv=$(ls "$tuning"/game-sim.exe_*.csv 2>/dev/null | head -n 1)
if [ "$session" -ne 0 ]; then
  echo "demo: the tuning session (gearbox-cli tune game-sim.exe 1) ended with exit status $session;" \
    "its console is above and in $tuning/console.txt, game-sim's output in $tuning/game-sim.log" >&2
  exit 1
fi
if [ -z "$csv" ]; then
  echo "demo: the tuning session wrote no CSV log (game-sim.exe_*.csv) in $tuning; its console is" \
    "above and in $tuning/console.txt" >&2
  exit 1
fi
plot="$out/tuning.png"
# The time axis ends with the last sample (gnuplot would round it up to its next tic).
csv_end=$(tr -d '\r' <"$csv" | awk -F', |,' 'NR > 1 { t = $1 / 1000 } END { if (NR > 1) printf "%.3f", t }')
[ -n "$csv_end" ] || { echo "demo: the tuning session's CSV log $csv has no sample; its console is $tuning/console.txt" >&2; exit 1; }
gnuplot <<GNUPLOT || { echo "demo: gnuplot could not draw $plot from $csv (its error is above)" >&2; exit 1; }
set terminal png size 1100,600
set output "$plot"
set datafile separator ","
set title "gearbox tuning game-sim.exe: PrefMax follows the GPU's load"
set xlabel "seconds since the controller started"
set xrange [0:$csv_end]
set ylabel "GPU utilisation (%) and frame rate (fps)"
set y2label "PrefMax"
set yrange [0:*]
set y2range [0:10500]
set ytics nomirror
set y2tics
set key outside bottom center horizontal
plot "$csv" every ::1 using (\$1/1000):6 with lines lw 2 title "GPU utilisation %", \
     "$csv" every ::1 using (\$1/1000):3 with lines lw 2 title "frame rate (avg fps)", \
     "$csv" every ::1 using (\$1/1000):8 axes x1y2 with steps lw 2 title "PrefMax (target)"
GNUPLOT

echo
# PrefMax over the session: the reading each row starts from (CurrentPrefMax) and what the
# row set (TargetPrefMax, unless setting it failed: an action with ERROR).
tr -d '\r' <"$csv" | awk -F', |,' '
  NR == 1 { next }
  { t = $1 / 1000; fps = $3; current = $7; target = $8; applied = $9 !~ /:ERROR:/ }
  NR == 2 { startFps = fps; startPrefMax = current; first = t }
  low == "" || current < low { low = current; lowAt = t }
  applied && target < low { low = target; lowAt = t }
  t >= 5 && t < 18 { busySum += target; busyFps += fps; busyN++ }
  t >= 26 { last = target; lateFps = fps }
  { end = t }
  END {
    if (NR < 2) { print "demo: the CSV log has no sample"; exit 1 }
    printf "demo: PrefMax started at %d with the GPU busy (%.0f fps).\n", startPrefMax, startFps
    printf "demo: the controller lowered it; its lowest over the whole session (%.1f s to %.1f s of the log) was %d, %.1f s in.\n", first, end, low, lowAt
    if (busyN > 0)
      printf "demo: from 5 s to 18 s, the GPU busy, it averaged %.0f (%.0f fps on average).\n", busySum / busyN, busyFps / busyN
    if (last != "")
      printf "demo: once the scene lightened (20 s in) it came back to %d (%.0f fps at the end, %.1f s in).\n", last, lateFps, end
  }'
echo "demo: the CSV log is $csv"
echo "demo: the plot is $plot"
echo "demo: the console of the session is $tuning/console.txt"
echo "demo: the console transcript of the controls is $log"

# The session's own log replayed through the controller with a second configuration: the
# same session, but the model osprey (other steps and floor) instead of kestrel.
echo
echo "== gearbox-cli replay: the session's log against a second configuration (model osprey)"
replay="$out/replay"
mkdir -p "$replay"
cat >"$replay/pnp_conf.json" <<'JSON'
[{"D3D_usage_up_threshold": 95, "D3D_usage_down_threshold": 85, "D3D_usage_CPU_bound_indicator": 70,
  "kSleepTime": 100, "process_name": "game-sim.exe", "kWindowSize": 500.0,
  "GPUTelemetryPeriod": 100, "Model": "osprey"}]
JSON
echo "\$ gearbox-cli replay $(basename "$csv") replay/pnp_conf.json"
(cd "$bin" && "$WINE_LOADER" gearbox-cli.exe replay "$(winpath "$csv")" "$(winpath "$replay/pnp_conf.json")") \
  2>&1 | tr -d '\r' >"$replay/replay.txt"
replayed=${PIPESTATUS[0]}
# Everything but the per-sample lines (kept in replay.txt): what was taken, and the summary.
sample_line='^ *[0-9]+ +([0-9]+) +-?[0-9]+ +[0-9]+->[0-9?]+ [a-z ]*[a-z] +([0-9]+) +[0-9]+->[0-9?]+ [a-z ]*[a-z] +([0-9]+)( \*)?$'
grep -vE "$sample_line|^ *sample +time ms" "$replay/replay.txt" | sed 's/^/  /'
echo "  (exit $replayed)"
[ "$replayed" -eq 0 ] ||
  { echo "demo: gearbox-cli replay ended with exit status $replayed; what it printed is in $replay/replay.txt" >&2; exit 1; }
# Milliseconds, the replayed PrefMax and the recorded one, per sample.
sed -nE "s/$sample_line/\\1 \\2 \\3/p" "$replay/replay.txt" >"$replay/prefmax.dat"
[ -s "$replay/prefmax.dat" ] ||
  { echo "demo: gearbox-cli replay printed no sample line (see $replay/replay.txt; the demo reads its per-sample lines to plot them)" >&2; exit 1; }
replay_plot="$out/replay.png"
replay_end=$(awk 'END { if (NR > 0) printf "%.3f", $1 / 1000 }' "$replay/prefmax.dat")
gnuplot <<GNUPLOT || { echo "demo: gnuplot could not draw $replay_plot from $replay/prefmax.dat (its error is above)" >&2; exit 1; }
set terminal png size 1100,600
set output "$replay_plot"
set title "gearbox-cli replay: the session's log through the controller with model osprey (open loop)"
set xlabel "seconds since the controller started"
set xrange [0:$replay_end]
set ylabel "PrefMax"
set yrange [0:10500]
set key outside bottom center horizontal
plot "$replay/prefmax.dat" using (\$1/1000):3 with steps lw 2 title "PrefMax recorded (kestrel, the session)", \
     "$replay/prefmax.dat" using (\$1/1000):2 with steps lw 2 title "PrefMax replayed (osprey)"
GNUPLOT
echo "demo: the replay is $replay/replay.txt; both PrefMax curves are plotted in $replay_plot"
echo
echo "demo: everything is in $out: build-windows.log and build-native.log (the builds), package/ (the MSI the service was installed from), lumorahost/ (pictures, contact-sheet.png, dmft-sim.log, eventlog.txt) and gearbox's tuning/, tuning.png, gearbox-cli.log, replay/, replay.png"
