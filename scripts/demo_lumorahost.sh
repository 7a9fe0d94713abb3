# Sourced by demo.sh: lumorahost.exe installed from its MSI (made from this build, as
# make package makes it) and running under Wine's control manager, dmft-sim streaming the
# camera scene while lumora-ctl walks the selection through every effect by name, a
# before/after pair for each and one contact sheet of them all, the round trip at
# 1920x1080 with lumora-ctl status while it streams, then the product uninstalled.
# Expects $root, $out, $bin, the contact-sheet program in $contact_sheet and a Wine session
# whose boot traces the event log into $out/lumorahost/eventlog.txt.

pictures="$out/lumorahost/pictures"
mkdir -p "$pictures"
sim_log="$out/lumorahost/dmft-sim.log"
boot_log="$out/lumorahost/eventlog.txt"
effects_key='HKLM\SOFTWARE\Norvane\Display\DMFT'
sheet="$out/lumorahost/contact-sheet.png"
# Where the MSI puts the service, its SDK (the stand-in, KoExpVima.dll built as the vendor
# builds it and the full stand-in it forwards to), its side files and lumora-ctl.
service_dir="$WINEPREFIX/drive_c/Program Files/Norvane/Lumora"

winpath() { "$WINE_LOADER" winepath -w "$1" 2>/dev/null | tr -d '\r'; }
run() {
  # A Windows program with its console output, line ends cleaned.
  "$WINE_LOADER" "$@" 2>&1 | tr -d '\r'
  return "${PIPESTATUS[0]}"
}
state() { run sc query LumoraSvc | awk '/STATE/ { print $4 }'; }
# The product code of each Lumora installed in the demo's prefix.
installed_products() {
  run reg query 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall' /s |
    awk '/^HKEY/ { key = $0; sub(/.*\\/, "", key) } $1 == "DisplayName" && $3 == "Lumora" { print key }'
}
# Uninstalls Lumora, quietly: one left installed in the demo's prefix by a demo that failed
# or was interrupted would stand in the next demo's way (as would a service an older demo
# installed with -install).
remove_quietly() {
  local product
  for product in $(installed_products); do
    run msiexec /x "$product" /qn >/dev/null 2>&1
  done
  run sc delete LumoraSvc >/dev/null 2>&1
}
# The prefix booted again, as Windows boots: Wine's installer registers a service that the
# running control manager only knows from the next boot on, when it starts it (automatic
# start); on Windows the install itself starts it.
boot_again() {
  wine_stop
  wine_start "$WINEPREFIX" demo "$boot_log" || exit 1
}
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
  output=$(run "$bin/dmft-sim.exe" "$@")
  status=$?
  printf '%s\n' "$output" >>"$sim_log"
  [ "$status" -eq 0 ] || fail "dmft-sim $* failed (exit $status): ${output##*$'\n'}"
  printf '%s\n' "${output##*$'\n'}"
}

echo "== lumorahost.exe: installed from its MSI, running under the control manager"
remove_quietly
"$WINE_LOADER" reg delete "$effects_key" /f >/dev/null 2>&1
msi=$("$root/packaging/make_msi.sh" "$bin" "" "$version" "$out/package" | tail -n 1)
[ -f "$msi" ] || fail "the MSI was not made"
echo "  \$ msiexec /i $(basename "$msi") /qn"
# The installer needs the prefix's setup done; its processes keep any stream open.
"$WINE_LOADER" wineboot -i </dev/null >/dev/null 2>&1
run msiexec /i "$(winpath "$msi")" /qn >/dev/null || fail "msiexec /i $(basename "$msi") failed"
boot_again
deadline=$((SECONDS + 60))
until [ "$(state)" = RUNNING ]; do
  [ $SECONDS -lt $deadline ] || fail "LumoraSvc did not start"
  sleep 0.5
done
echo "demo: installed in $(winpath "$service_dir"): $(cd "$service_dir" && ls | tr '\n' ' ')"
echo "demo: sc query LumoraSvc says $(state)"

echo
echo "== lumorahost.exe: dmft-sim streams the camera scene while lumora-ctl changes the selection"
# name, then lumora-ctl's effect names (see the selection word in docs/lumorahost.md)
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
"$WINE_LOADER" "$bin/dmft-sim.exe" --phase 1920x1080,nv12,300,30 >"$streaming" 2>&1 &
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
echo "== lumorahost.exe: uninstalled"
echo "  \$ msiexec /x $(basename "$msi") /qn"
run msiexec /x "$(winpath "$msi")" /qn >/dev/null || fail "msiexec /x $(basename "$msi") failed"
[ ! -e "$service_dir" ] || fail "the uninstall left $service_dir"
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
