# Sourced by bench_wine.sh, in its Wine prefix: the service's cost on a battery under
# Wine, lumorahost.exe installed and started under the control manager with blur selected.
# Its threads are Linux threads, read from outside by the native thread-costs (build/bench):
# the wake-ups a second while idle, with no DMFT and from 3 s after a stream, beside a
# Windows program that only sleeps (target 0); while dmft-sim streams 1920x1080 NV12 at
# 30 fps, its processor time per request and per processed frame outside the SDK's own
# work (the stand-in's worker threads, named koexp_frames), beside the frame's copies made
# as the service makes them and as plain copies, by a Windows program with the stream's
# counts at its pace (target at most 1.5x; ten blocks of the stream, each followed by the
# copies of its counts, so that both see the same machine), its context switches per
# request (target at most 20) and the SDK's SyncOperation calls per frame. The SDK stand-in's renderer is
# quiet (QuietRenderers): its calls count in the process, not in the registry, so that
# they make no system call of their own, as a real SDK's would not; its counts reach the
# registry when the service stops. Expects $root, $bin, $logs, serve and stop_server.
costs="$root/build/bench/tools/thread-costs/thread-costs"
power="$logs/power"
mkdir -p "$power"
cp "$bin/lumorahost.exe" "$bin/KoExpVima.dll" "$bin/KoExpVimaStandin.dll" "$power/"
standin_key='HKLM\SOFTWARE\KoExpVimaStandin'
sdk_thread=koexp_frames
frames=300
blocks=10

run_quietly() { "$WINE_LOADER" "$@" </dev/null >/dev/null 2>&1; }
service_state() { "$WINE_LOADER" sc query LumoraSvc 2>/dev/null | tr -d '\r' | awk '/STATE/ { print $4 }'; }
# The Linux process of lumorahost.exe in this prefix.
service_pid() {
  local task
  for task in /proc/[0-9]*; do
    [ "$(cat "$task/comm" 2>/dev/null)" = lumorahost.exe ] || continue
    tr '\0' '\n' <"$task/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" &&
      { echo "${task#/proc/}"; return 0; }
  done
  return 1
}
# One figure of thread-costs' line.
field() { sed -n "s/.*\<$1=\([0-9]*\).*/\1/p" <<<"$2"; }
# The service's frame counts in its live state: "REQUESTS PROCESSED".
live_counts() {
  "$WINE_LOADER" "$power/lumora-ctl.exe" status 2>/dev/null | tr -d '\r' |
    sed -n 's/^ *frames: \([0-9]*\) requests, \([0-9]*\) processed.*/\1 \2/p'
}
stand_in_calls() {
  local value
  value=$("$WINE_LOADER" reg query "$standin_key\\Calls" /v "$1" 2>/dev/null | tr -d '\r' |
    awk -v name="$1" '$1 == name { print $3 }')
  echo $((${value:-0}))
}
# The service's threads and a program that only sleeps over 10 s; prints the figure's line.
idle_window() {
  serve "$power/sleeper.log" "only sleeps: ready" "$bin/only_sleeps_windows_bench.exe" || return 1
  "$costs" save "$power/idle.service" "$pid" && "$costs" save "$power/idle.sleeper" "$server" || return 1
  sleep 10
  local service sleeper
  service=$("$costs" since "$power/idle.service" "$pid")
  sleeper=$("$costs" since "$power/idle.sleeper" "$server")
  stop_server
  awk -v what="$1" -v n="$(field threads "$service")" -v w="$(field wakeups "$service")" \
    -v s="$(field switches "$service")" -v r="$(field wakeups "$sleeper")" 'BEGIN {
    printf "idle, %s, 10 s: the service'"'"'s %d threads %.1f wake-ups/s (%d context switches), beside %.1f of a process that only sleeps (target 0)\n", what, n, w / 10, s, r / 10
  }'
}
fail_power() {
  echo "bench: $*"
  run_quietly "$power/lumorahost.exe" -remove
  return 1
}

echo "== lumorahost.exe under the control manager: its wake-ups while idle, its cost while it streams"
cp "$bin/lumora-ctl.exe" "$bin/dmft-sim.exe" "$power/"
run_quietly "$power/lumorahost.exe" -remove
run_quietly reg delete "$standin_key" /f
run_quietly reg add "$standin_key\\Faults" /v QuietRenderers /t REG_DWORD /d 1 /f
run_quietly reg add "$effects_key" /v KoSDKEffectEnum /t REG_DWORD /d 1 /f
run_quietly "$power/lumorahost.exe" -install
run_quietly sc start LumoraSvc
deadline=$((SECONDS + 60))
until [ "$(service_state)" = RUNNING ] && pid=$(service_pid); do
  [ $SECONDS -lt $deadline ] || { fail_power "LumoraSvc did not start"; return 1; }
  sleep 0.5
done
sleep 2  # the start's set-up thread ends
idle_window "no DMFT" || { fail_power "the idle service could not be measured"; return 1; }

# Counts the copies program's line TEXT until there are N of them (a minute at most).
copies_said() {
  local deadline=$((SECONDS + 60))
  until [ "$(grep -c "frame copies: $1" "$power/copies.log")" -ge "$2" ]; do
    [ $SECONDS -lt $deadline ] || { echo "bench: frame_copies_windows_bench did not say '$1'" >&2; return 1; }
    sleep 0.2
  done
}
# A block of the copies, KIND REQUESTS HANDED_OVER PROCESSED: its thread's processor time
# in us in $block_cpu.
copies_block() {
  copies_done=$((copies_done + 1))
  "$costs" save "$power/copies" "$server" || return 1
  echo "$@" >&"$server_input"
  copies_said "done" "$copies_done" || return 1
  block_cpu=$(field apart_cpu_us "$("$costs" since "$power/copies" "$server" --apart frame_copies)")
  echo next >&"$server_input"
  copies_said ready $((copies_done + 1))
}

# A first stream touches the service's buffers. Then blocks of the stream measured, each
# followed by the copies of its counts, so that both see the same machine.
"$WINE_LOADER" "$power/dmft-sim.exe" --phase 1920x1080,nv12,30,30 >/dev/null 2>&1
serve "$power/copies.log" "frame copies: ready" "$bin/frame_copies_windows_bench.exe" 1920x1080 30 ||
  { fail_power "frame_copies_windows_bench did not start"; return 1; }
copies_done=0
requests=0 processed=0 cpu=0 switches=0 wakeups=0 sdk=0 copies=0 plain=0
for ((block = 1; block <= blocks; block++)); do
  sleep 0.5  # the live state's record after the last request (rewritten every 200 ms)
  read -r r0 p0 <<<"$(live_counts)"
  "$costs" save "$power/stream.service" "$pid" || { fail_power "the service could not be read"; return 1; }
  "$WINE_LOADER" "$power/dmft-sim.exe" --phase "1920x1080,nv12,$((frames / blocks)),30" >>"$power/dmft-sim.log" 2>&1
  streamed=$("$costs" since "$power/stream.service" "$pid" --apart "$sdk_thread")
  sleep 0.5
  read -r r1 p1 <<<"$(live_counts)"
  r=$((r1 - r0)) p=$((p1 - p0))
  copies_block scaler "$r" "$p" "$p" || { fail_power "the copies could not be measured"; return 1; }
  copies=$((copies + block_cpu))
  copies_block plain "$r" "$p" "$p" || { fail_power "the copies could not be measured"; return 1; }
  plain=$((plain + block_cpu))
  requests=$((requests + r)) processed=$((processed + p))
  cpu=$((cpu + $(field cpu_us "$streamed"))) sdk=$((sdk + $(field apart_cpu_us "$streamed")))
  switches=$((switches + $(field switches "$streamed"))) wakeups=$((wakeups + $(field wakeups "$streamed")))
done
stop_server
echo "dmft-sim: $(tr -d '\r' <"$power/dmft-sim.log" | grep -c 'torn 0, foreign 0, missing 0, extra 0') of $blocks blocks answered whole, the last: $(tr -d '\r' <"$power/dmft-sim.log" | tail -n 1 | sed 's/^dmft-sim: //')"
sleep 3  # the DMFT counts as connected for 2 s after its last request
idle_window "from 3 s after a stream's last request" || { fail_power "the idle service could not be measured"; return 1; }
run_quietly "$power/lumorahost.exe" -remove
syncs=$(stand_in_calls SyncOperation)
synced=$(stand_in_calls SyncOperation.Finished)
run_quietly reg delete "$standin_key" /f

awk -v blocks="$blocks" -v r="$requests" -v p="$processed" -v cpu="$cpu" -v sw="$switches" -v wk="$wakeups" \
  -v sdk="$sdk" -v copies="$copies" -v plain="$plain" -v syncs="$syncs" -v synced="$synced" 'BEGIN {
  if (r <= 0 || p <= 0 || copies <= 0 || plain <= 0 || synced <= 0) { print "bench: the stream under Wine gave no figures"; exit 1 }
  printf "streaming 1920x1080 NV12 at 30 fps with blur, %d requests (%d processed) in %d blocks, each beside the copies of its counts:\n", r, p, blocks
  printf "  processor time outside the SDK: %.0f us per request, %.0f us per processed frame, beside the frame'"'"'s copies as the service makes them (its scaler to the SDK'"'"'s picture and back), %.0f us and %.0f us: ratio %.2f (target at most 1.50)\n", cpu / r, cpu / p, copies / r, copies / p, cpu / copies
  printf "  beside plain copies of the same bytes, %.0f us per request: ratio %.2f\n", plain / r, cpu / plain
  printf "  context switches: %.1f per request (target at most 20), of which wake-ups %.1f; the SDK'"'"'s own threads: %.0f us per processed frame\n", sw / r, wk / r, sdk / p
  printf "  SyncOperation calls: %.1f per processed frame (%d frames over the service'"'"'s run)\n", syncs / synced, synced
}'
