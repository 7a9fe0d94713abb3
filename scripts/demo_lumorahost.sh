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
select_effects() {
  "$WINE_LOADER" reg add "$effects_key" /v KoSDKEffectEnum /t REG_DWORD /d "$1" /f >/dev/null 2>&1
}

echo "== lumorahost.exe: installed and started under the control manager"
select_effects 0
run "$service_dir/lumorahost.exe" -install | sed 's/^/  /'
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
  sleep 2  # the watcher sees the change, the next frame starts the set-up
  mkdir -p "$pictures/$name"
  summary=$(run "$service_dir/dmft-sim.exe" --phase 1280x720,nv12,90,30 \
    --save "$(winpath "$pictures/$name")" --save-every 60 | tee -a "$sim_log" | tail -n 1)
  echo "  $name (KoSDKEffectEnum=$word): ${summary#dmft-sim: }"
done

echo
echo "== lumorahost.exe: round trips of 1920x1080 NV12 frames at 30 fps, blur and beauty on"
select_effects $((0x50021))
sleep 2
summary=$(run "$service_dir/dmft-sim.exe" --phase 1920x1080,nv12,300,30 | tee -a "$sim_log" | tail -n 1)
echo "  ${summary#dmft-sim: }"

echo
echo "== lumorahost.exe: stopped and removed"
run "$service_dir/lumorahost.exe" -remove | sed 's/^/  /'
"$WINE_LOADER" reg delete "$effects_key" /f >/dev/null 2>&1
sleep 1
entries=$(grep -c 'ReportEvent' "$out/lumorahost/eventlog.txt" 2>/dev/null || true)
echo "demo: the service wrote ${entries:-0} event-log entries; their strings are in $out/lumorahost/eventlog.txt"
echo "demo: before/after pictures of each selection are in $pictures (frame_*_in.png, frame_*_out.png)"
echo "demo: dmft-sim's output is in $sim_log"
