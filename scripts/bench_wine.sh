# Sourced by bench.sh, in a Wine prefix of its own (build/bench-wine). First the Windows
# build's scaler as MinGW builds it (nv12_scale_windows_bench), beside the memory lower
# bound timed in the same process, and its wait for a slow SDK beside a wait with Sleep(1)
# (sync_wait_windows_bench). Then the frame exchange under Wine, two processes over the
# real named objects: dmft-sim against lumora-foreground with blur and beauty on (10,000
# requests of 1920x1080 NV12 at 60 fps), beside dmft-sim against dmft-responder, which
# answers with the worker's copies only, from a result another thread keeps rewriting,
# while the same effects load runs beside it: the floor on this machine, measured in the
# same run. Then the SDK stand-in slowed to 10
# frames a second, with dmft-sim at 60. Last, the service's cost on a battery under its
# control manager (scripts/bench_wine_power.sh).
# shellcheck source=scripts/wine.sh
. scripts/wine.sh || return 1
build_preset bench-windows windows >/dev/null || { echo "bench: the Windows build failed"; return 1; }
bin="$root/build/windows/bin"
logs="$root/build/bench-wine-logs"
rm -rf "$logs"
mkdir -p "$logs"
trap wine_stop EXIT
wine_start "$root/build/bench-wine" bench || return 1

effects_key='HKLM\SOFTWARE\Norvane\Display\DMFT'
faults_key='HKLM\SOFTWARE\KoExpVimaStandin\Faults'
"$WINE_LOADER" reg add "$effects_key" /v KoSDKEffectEnum /t REG_DWORD /d $((0x50021)) /f >/dev/null 2>&1

# Runs a channel server with its output in LOG until stop_server, and waits for its READY
# line. Its standard input is a pipe that stop_server closes.
serve() {
  local log=$1 ready=$2
  shift 2
  rm -f "$logs/server.in"
  mkfifo "$logs/server.in"
  "$WINE_LOADER" "$@" <"$logs/server.in" >"$log" 2>&1 &
  server=$!
  exec {server_input}>"$logs/server.in"
  local deadline=$((SECONDS + 60))
  until grep -q "$ready" "$log" 2>/dev/null; do
    if [ $SECONDS -ge $deadline ]; then echo "bench: $1 did not come up"; cat "$log"; return 1; fi
    sleep 0.2
  done
}
stop_server() {
  exec {server_input}>&-
  wait "$server"
}
sim() { "$WINE_LOADER" "$bin/dmft-sim.exe" "$@" 2>&1 | tr -d '\r' | tail -n 1; }
figure() { sed -n "s/.* $1 \([0-9.]*\) ms.*/\1/p" <<<"$2"; }

echo "== nv12_scale_windows_bench (the Windows build's scaler under Wine)"
scaler=$("$WINE_LOADER" "$bin/nv12_scale_windows_bench.exe" 2>&1)
scaler_status=$?
printf '%s\n' "${scaler//$'\r'/}"

echo "== sync_wait_windows_bench (the wait for a slow SDK, as the Windows build waits)"
sync_wait=$("$WINE_LOADER" "$bin/sync_wait_windows_bench.exe" 2>&1) || scaler_status=1
printf '%s\n' "$sync_wait" | tr -d '\r'

# 10,000 requests at 60 fps each (about three minutes): enough for the tail to mean something.
echo "== the frame exchange under Wine (two processes, 10,000 requests each)"
serve "$logs/host.log" "ServiceWorkerEffectsThread starts" "$bin/lumora-foreground.exe" || return 1
service=$(sim --phase 1920x1080,nv12,10000,60)
stop_server
serve "$logs/responder.log" "dmft-responder: ready" "$bin/dmft-responder.exe" --load || return 1
floor=$(sim --phase 1920x1080,nv12,10000,60)
stop_server
echo "service (blur and beauty on):      ${service#dmft-sim: }"
echo "floor (copies beside the same load): ${floor#dmft-sim: }"
awk -v s="$(figure median "$service")" -v f="$(figure median "$floor")" \
  -v st="$(figure p99.9 "$service")" -v ft="$(figure p99.9 "$floor")" \
  -v sw="$(figure worst "$service")" -v fw="$(figure worst "$floor")" 'BEGIN {
  if (f > 0) printf "round trip 1920x1080 NV12 at 60 fps: median %.2f ms beside a floor of %.2f ms, ratio %.2f (target at most 1.20)\n", s, f, s / f
  if (ft > 0) printf "  p99.9 %.2f ms beside the floor'"'"'s %.2f ms, ratio %.2f (target at most 1.50)\n", st, ft, st / ft
  printf "  worst %.2f ms beside the floor'"'"'s %.2f ms (target: within 16.67 ms when the floor'"'"'s is)\n", sw, fw
}'

"$WINE_LOADER" reg add "$faults_key" /v FrameDelayMs /t REG_DWORD /d 100 /f >/dev/null 2>&1
serve "$logs/slow-host.log" "ServiceWorkerEffectsThread starts" "$bin/lumora-foreground.exe" || return 1
started=$(date +%s.%N)
slow=$(sim --phase 640x480,nv12,180,60)
ended=$(date +%s.%N)
stop_server
"$WINE_LOADER" reg delete "$faults_key" /f >/dev/null 2>&1
"$WINE_LOADER" reg delete "$effects_key" /f >/dev/null 2>&1
echo "SDK slowed to 10 frames a second, dmft-sim at 60: ${slow#dmft-sim: }"
awk -v a="$started" -v b="$ended" -v w="$(figure worst "$slow")" 'BEGIN {
  printf "  worst round trip %.2f ms beside the %.2f ms between two frames; the run took %.2f s for 3.00 s of frames (with the connection)\n", w, 1000 / 60, b - a
}'

# shellcheck source=scripts/bench_wine_power.sh
. scripts/bench_wine_power.sh || scaler_status=1
wine_stop
trap - EXIT
[ "$scaler_status" -eq 0 ]
