# Sourced by demo.sh: lumorahost.exe installed and started under Wine's control manager,
# dmft-sim streaming the camera scene while the selection walks through every effect, a
# before/after pair for each, the round trip at 1920x1080, then the service stopped and
# removed. Expects $root, $out, $bin and a Wine session whose boot traces the event log
# into $out/lumorahost/eventlog.txt.

service_dir="$out/lumorahost/service"
pictures="$out/lumorahost/pictures"
mkdir -p "$service_dir" "$pictures"
sim_log="$out/lumorahost/dmft-sim.log"
effects_key='HKLM\SOFTWARE\Norvane\Display\DMFT'

# The service runs from a folder of its own, with the SDK stand-in (KoExpVima.dll, built as
# the vendor builds it, and the full stand-in it forwards to) and a wallpaper beside it.
cp "$bin/lumorahost.exe" "$bin/KoExpVima.dll" "$bin/KoExpVimaStandin.dll" "$bin/dmft-sim.exe" \
  "$service_dir/"
# shellcheck source=scripts/wallpaper.sh
. "$root/scripts/wallpaper.sh"
draw_wallpaper "$service_dir/KoWallpapers.png"

winpath() { "$WINE_LOADER" winepath -w "$1" 2>/dev/null | tr -d '\r'; }
run() {
  # A Windows program with its console output, line ends cleaned.
  "$WINE_LOADER" "$@" 2>&1 | tr -d '\r'
  return "${PIPESTATUS[0]}"
}
state() { run sc query LumoraSvc | awk '/STATE/ { print $4 }'; }
# Removes the service, quietly: one left installed in the demo's prefix by a demo that
# failed or was interrupted would fail the next demo's install.
remove_quietly() { run "$service_dir/lumorahost.exe" -remove >/dev/null 2>&1; }
fail() {
  echo "demo: $*" >&2
  remove_quietly
  exit 1
}
# Runs a Windows program, shows its output indented and fails the demo when it fails.
step() {
  local output status
  output=$(run "$@")
  status=$?
  [ -n "$output" ] && sed 's/^/  /' <<<"$output"
  [ "$status" -eq 0 ] || fail "$(basename "$1") ${*:2} failed (exit $status)"
}
select_effects() {
  "$WINE_LOADER" reg add "$effects_key" /v KoSDKEffectEnum /t REG_DWORD /d "$1" /f >/dev/null 2>&1 ||
    fail "the selection $1 could not be written"
}
# Waits (up to 10 s) until the service's registry watcher has taken the selection WORD,
# as the event log says: a pair taken before would show the previous selection.
await_selection() {
  local seen="New KoSDKEffectEnum=$(printf '0x%x' "$1")."
  local deadline=$((SECONDS + 10))
  until grep -qF "$seen" "$out/lumorahost/eventlog.txt" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || fail "the service did not take the selection $1 within 10 s"
    sleep 0.2
  done
}
# Runs dmft-sim with ARGUMENTS, keeps its output in the log, and prints its last line;
# fails the demo when dmft-sim saw a torn, foreign, missing or extra answer.
stream() {
  local output status
  output=$(run "$service_dir/dmft-sim.exe" "$@")
  status=$?
  printf '%s\n' "$output" >>"$sim_log"
  [ "$status" -eq 0 ] || fail "dmft-sim $* failed (exit $status): ${output##*$'\n'}"
  printf '%s\n' "${output##*$'\n'}"
}

echo "== lumorahost.exe: installed and started under the control manager"
remove_quietly
select_effects 0
step "$service_dir/lumorahost.exe" -install
run sc start LumoraSvc >/dev/null
deadline=$((SECONDS + 60))
until [ "$(state)" = RUNNING ]; do
  if [ $SECONDS -ge $deadline ]; then echo "demo: LumoraSvc did not start" >&2; exit 1; fi
  sleep 0.5
done
echo "demo: sc query LumoraSvc says $(state)"

echo
echo "== lumorahost.exe: dmft-sim streams the camera scene while the selection changes"
# name, selection word (see the README's effect bits)
selections=(
  "blur-level-1 0x1" "blur-level-2 0x21" "blur-level-3 0x31" "replacement 0x2"
  "framing 0x100" "beauty 0x70000" "blur-framing-beauty 0x70121"
)
for entry in "${selections[@]}"; do
  read -r name word <<<"$entry"
  select_effects $((word))
  await_selection $((word))  # the next frame starts the set-up
  mkdir -p "$pictures/$name"
  summary=$(stream --phase 1280x720,nv12,90,30 --save "$(winpath "$pictures/$name")" \
    --save-every 60) || exit 1
  echo "  $name (KoSDKEffectEnum=$word): ${summary#dmft-sim: }"
  compgen -G "$pictures/$name/frame_*_in.png" >/dev/null &&
    compgen -G "$pictures/$name/frame_*_out.png" >/dev/null ||
    fail "dmft-sim left no before/after pair for $name in $pictures/$name"
done

echo
echo "== lumorahost.exe: round trips of 1920x1080 NV12 frames at 30 fps, blur and beauty on"
select_effects $((0x50021))
await_selection $((0x50021))
summary=$(stream --phase 1920x1080,nv12,300,30) || exit 1
echo "  ${summary#dmft-sim: }"

echo
echo "== lumorahost.exe: stopped and removed"
step "$service_dir/lumorahost.exe" -remove
"$WINE_LOADER" reg delete "$effects_key" /f >/dev/null 2>&1
sleep 1
entries=$(grep -c 'ReportEvent' "$out/lumorahost/eventlog.txt" 2>/dev/null || true)
echo "demo: the service wrote ${entries:-0} event-log entries; their strings are in $out/lumorahost/eventlog.txt"
echo "demo: before/after pictures of each selection are in $pictures (frame_*_in.png, frame_*_out.png)"
echo "demo: dmft-sim's output is in $sim_log"
