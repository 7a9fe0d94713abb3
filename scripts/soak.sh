#!/usr/bin/env bash
# make soak: lumorahost.exe installed under Wine's control manager, in a Wine prefix of its
# own (build/soak-wine), driven by lumora-soak for SOAK_FRAMES frames (default 100000)
# with SOAK_RESTARTS stops and starts (default 3). The service runs from a folder of its
# own with the SDK stand-in and a wallpaper beside it. The whole output is kept in
# build/soak-logs/soak.log; the last lines are the report.
set -u
# A pipeline fails when the program in it fails, not only when tee does.
set -o pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root" || exit 1
frames=${SOAK_FRAMES:-100000}
restarts=${SOAK_RESTARTS:-3}

# shellcheck source=scripts/build_tree.sh
. scripts/build_tree.sh
scripts/deps.sh || exit 1
build_preset soak windows || exit 1
# shellcheck source=scripts/wine.sh
. scripts/wine.sh || exit 1

bin="$root/build/windows/bin"
logs="$root/build/soak-logs"
service_dir="$logs/service"
rm -rf "$logs"
mkdir -p "$service_dir"
cp "$bin/lumorahost.exe" "$bin/KoExpVima.dll" "$bin/KoExpVimaStandin.dll" "$bin/lumora-soak.exe" \
  "$service_dir/"
# shellcheck source=scripts/wallpaper.sh
. scripts/wallpaper.sh
draw_wallpaper "$service_dir/KoWallpapers.png"

trap wine_stop EXIT
wine_start "$root/build/soak-wine" soak || exit 1
run() { "$WINE_LOADER" "$@" 2>&1 | tr -d '\r'; return "${PIPESTATUS[0]}"; }

# The watcher needs the selection's key to exist when the service starts.
"$WINE_LOADER" reg add 'HKLM\SOFTWARE\Norvane\Display\DMFT' /v KoSDKEffectEnum /t REG_DWORD \
  /d 1 /f >/dev/null 2>&1
run "$service_dir/lumorahost.exe" -install | tee "$logs/install.log" || {
  echo "soak: lumorahost.exe -install failed"
  exit 1
}
echo "soak: $frames frames, $restarts restarts; the output is kept in $logs/soak.log"
run "$service_dir/lumora-soak.exe" --frames "$frames" --restarts "$restarts" | tee "$logs/soak.log"
status=${PIPESTATUS[0]}
run "$service_dir/lumorahost.exe" -remove >>"$logs/install.log"
removed=$?
wine_stop
trap - EXIT
if [ "$status" -ne 0 ]; then
  echo "soak: FAILED (lumora-soak exited with $status)"
elif [ "$removed" -ne 0 ]; then
  echo "soak: FAILED (lumorahost.exe -remove exited with $removed; see $logs/install.log)"
  status=$removed
else
  echo "soak: no failures"
fi
exit "$status"
