# Sourced by demo.sh: lumorahost.exe installed and started under Wine's control manager,
# dmft-sim streaming the camera scene while lumora-ctl walks the selection through every
# effect by name, a before/after pair for each and one contact sheet of them all, the
# round trip at 1920x1080 with lumora-ctl status while it streams, then the service
# stopped and removed. Expects $root, $out, $bin, the contact-sheet program in
# $contact_sheet and a Wine session whose boot traces the event log into
# $out/lumorahost/eventlog.txt.

service_dir="$out/lumorahost/service"
pictures="$out/lumorahost/pictures"
mkdir -p "$service_dir" "$pictures"
sim_log="$out/lumorahost/dmft-sim.log"
effects_key='HKLM\SOFTWARE\Norvane\Display\DMFT'
sheet="$out/lumorahost/contact-sheet.png"

# The service runs from a folder of its own, with the SDK stand-in (KoExpVima.dll, built as
# the vendor builds it, and the full stand-in it forwards to) and a wallpaper beside it.
cp "$bin/lumorahost.exe" "$bin/KoExpVima.dll" "$bin/KoExpVimaStandin.dll" "$bin/dmft-sim.exe" \
  "$bin/lumora-ctl.exe" "$service_dir/"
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
# Writes the selection of the effects NAMES (or off) with lumora-ctl, as a user would, and
# keeps the word it wrote in $selected and its line in $selected_line.
select_effects() {
  local output status
  output=$(run "$service_dir/lumora-ctl.exe" effects "$@")
  status=$?
  [ "$status" -eq 0 ] || fail "lumora-ctl effects $* failed (exit $status): $output"
  selected_line=$(grep '^KoSDKEffectEnum = 0x' <<<"$output")
  selected=${selected_line#KoSDKEffectEnum = }
  selected=${selected%%:*}
  [ -n "$selected_line" ] || fail "lumora-ctl effects $* printed no selection word: $output"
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
select_effects off
step "$service_dir/lumorahost.exe" -install
run sc start LumoraSvc >/dev/null
deadline=$((SECONDS + 60))
until [ "$(state)" = RUNNING ]; do
  if [ $SECONDS -ge $deadline ]; then echo "demo: LumoraSvc did not start" >&2; exit 1; fi
  sleep 0.5
done
echo "demo: sc query LumoraSvc says $(state)"

echo
echo "== lumorahost.exe: dmft-sim streams the camera scene while lumora-ctl changes the selection"
# name, then lumora-ctl's effect names (see the README's effect bits)
selections=(
  "blur-level-1 blur=1" "blur-level-2 blur=2" "blur-level-3 blur=3" "replacement replacement"
  "framing framing" "beauty beauty=3" "blur-framing-beauty blur=2 framing beauty=3"
)
sheet_rows=()
for entry in "${selections[@]}"; do
  read -r name names <<<"$entry"
  # shellcheck disable=SC2086
  select_effects $names
  echo "  \$ lumora-ctl effects $names"
  echo "    $selected_line"
  await_selection $((selected))  # the next frame starts the set-up
  mkdir -p "$pictures/$name"
  summary=$(stream --phase 1280x720,nv12,90,30 --save "$(winpath "$pictures/$name")" \
    --save-every 60) || exit 1
  echo "  $name: ${summary#dmft-sim: }"
  pair_in=$(compgen -G "$pictures/$name/frame_*_in.png" | sort | tail -n 1)
  pair_out=${pair_in%_in.png}_out.png
  [ -n "$pair_in" ] && [ -f "$pair_out" ] ||
    fail "dmft-sim left no before/after pair for $name in $pictures/$name"
  sheet_rows+=("$name ($selected)" "$pair_in" "$pair_out")
done
"$contact_sheet" "$sheet" "${sheet_rows[@]}" >/dev/null ||
  fail "contact-sheet could not make $sheet"
echo "demo: every selection's input and output side by side: $sheet"

echo
echo "== lumorahost.exe: round trips of 1920x1080 NV12 frames at 30 fps, blur and beauty on;"
echo "   lumora-ctl status while they stream"
select_effects blur=2 beauty=2
echo "  \$ lumora-ctl effects blur=2 beauty=2"
echo "    $selected_line"
await_selection $((selected))
streaming=$(mktemp) || fail "cannot create a temporary file"
# Straight into the file, unbuffered, so that its connection line can be waited for.
"$WINE_LOADER" "$service_dir/dmft-sim.exe" --phase 1920x1080,nv12,300,30 >"$streaming" 2>&1 &
sim=$!
# The status once dmft-sim has connected, so that it shows the stream's counts.
deadline=$((SECONDS + 30))
until grep -q '^dmft-sim: connected to the service' "$streaming" || ! kill -0 "$sim" 2>/dev/null ||
  [ $SECONDS -ge $deadline ]; do
  sleep 0.2
done
echo "  \$ lumora-ctl status"
status_output=$(run "$service_dir/lumora-ctl.exe" status)
ctl_status=$?
sed 's/^/    /' <<<"$status_output"
echo "    (exit $ctl_status)"
wait "$sim"
sim_status=$?
output=$(tr -d '\r' <"$streaming")
rm -f "$streaming"
printf '%s\n' "$output" >>"$sim_log"
summary=${output##*$'\n'}
[ "$sim_status" -eq 0 ] || fail "dmft-sim --phase 1920x1080,nv12,300,30 failed (exit $sim_status): $summary"
echo "  ${summary#dmft-sim: }"
# 0: the live state shown; 3: the service publishes none. Anything else is lumora-ctl's
# own failure.
[ "$ctl_status" -eq 0 ] || [ "$ctl_status" -eq 3 ] || fail "lumora-ctl status failed (exit $ctl_status)"

echo
echo "== lumorahost.exe: stopped and removed"
step "$service_dir/lumorahost.exe" -remove
"$WINE_LOADER" reg delete "$effects_key" /f >/dev/null 2>&1
# The stop's last entry is the SDK's teardown; the count below waits for it (up to 10 s).
deadline=$((SECONDS + 10))
until grep -q 'TeardownKoSDKSupport return' "$out/lumorahost/eventlog.txt" 2>/dev/null ||
  [ $SECONDS -ge $deadline ]; do
  sleep 0.2
done
entries=$(grep -c 'ReportEvent' "$out/lumorahost/eventlog.txt" 2>/dev/null || true)
echo "demo: the service wrote ${entries:-0} event-log entries; their strings are in $out/lumorahost/eventlog.txt"
echo "demo: before/after pictures of each selection are in $pictures (frame_*_in.png, frame_*_out.png), all of them in $sheet"
echo "demo: dmft-sim's output is in $sim_log"
