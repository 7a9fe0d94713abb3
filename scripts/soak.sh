#!/usr/bin/env bash
# make soak: lumorahost.exe installed under Wine's control manager, in a Wine prefix of its
# own (build/soak-wine), driven by lumora-soak for SOAK_FRAMES frames (default 100000)
# with SOAK_RESTARTS stops and starts (default 3). The service runs from a folder of its
# own with the SDK stand-in and a wallpaper beside it. What it prints: one line for the
# build (its output kept in build/soak-logs/build.log), lumora-soak's progress lines and
# report (kept in build/soak-logs/soak.log), and last the verdict, "soak: no failures (...)"
# or "soak: FAILED: ...". It exits non-zero when the run failed.
set -u
# A pipeline fails when the program in it fails, not only when tee does.
set -o pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root" || exit 1
frames=${SOAK_FRAMES:-100000}
restarts=${SOAK_RESTARTS:-3}

# lumora-soak's own bounds, said before anything is built.
case $frames in
  '' | *[!0-9]*) frames_ok=0 ;;
  *) [ ${#frames} -le 9 ] && [ "$frames" -ge 1000 ] && [ "$frames" -le 100000000 ] && frames_ok=1 || frames_ok=0 ;;
esac
if [ "$frames_ok" -ne 1 ]; then
  echo "soak: SOAK_FRAMES must be a whole number of frames from 1000 to 100000000, not '$frames'" >&2
  exit 2
fi
case $restarts in
  '' | *[!0-9]*)
    echo "soak: SOAK_RESTARTS must be a whole number of stops and starts (0 or more), not '$restarts'" >&2
    exit 2 ;;
esac

# shellcheck source=scripts/build_tree.sh
. scripts/build_tree.sh
# shellcheck source=scripts/build_log.sh
. scripts/build_log.sh

bin="$root/build/windows/bin"
logs="$root/build/soak-logs"
service_dir="$logs/service"
rm -rf "$logs"
mkdir -p "$service_dir" || { echo "soak: cannot create $service_dir" >&2; exit 1; }

scripts/deps.sh || { echo "soak: the packages the build needs are missing (see above)" >&2; exit 1; }
# Only what the soak runs: the service, the SDK stand-in and lumora-soak.
build_logged soak windows build/windows "build/soak-logs/build.log" \
  --target lumorahost KoExpVima KoExpVimaStandin lumora-soak || exit 1
# shellcheck source=scripts/wine.sh
. scripts/wine.sh || exit 1

cp "$bin/lumorahost.exe" "$bin/KoExpVima.dll" "$bin/KoExpVimaStandin.dll" "$bin/lumora-soak.exe" \
  "$service_dir/" || { echo "soak: cannot copy the service and the stand-in from $bin to $service_dir" >&2; exit 1; }
# shellcheck source=scripts/wallpaper.sh
. scripts/wallpaper.sh
draw_wallpaper "$service_dir/KoWallpapers.png" ||
  { echo "soak: gnuplot could not draw the wallpaper $service_dir/KoWallpapers.png" >&2; exit 1; }

trap wine_stop EXIT
wine_start "$root/build/soak-wine" soak ||
  { echo "soak: Wine did not start in build/soak-wine; if the prefix is damaged, remove it (rm -rf build/soak-wine) and run make soak again" >&2; exit 1; }
run() { "$WINE_LOADER" "$@" 2>&1 | tr -d '\r'; return "${PIPESTATUS[0]}"; }

# The watcher needs the selection's key to exist when the service starts.
"$WINE_LOADER" reg add 'HKLM\SOFTWARE\Norvane\Display\DMFT' /v KoSDKEffectEnum /t REG_DWORD \
  /d 1 /f >/dev/null 2>&1
run "$service_dir/lumorahost.exe" -install >"$logs/install.log"
installed=$?
if [ "$installed" -ne 0 ]; then
  {
    echo "soak: installing the service (lumorahost.exe -install) failed with exit status $installed; it said:"
    sed 's/^/  /' "$logs/install.log"
    echo "soak: if an earlier run left LumoraSvc behind, remove the prefix (rm -rf build/soak-wine) and run make soak again"
  } >&2
  exit 1
fi
what="$frames frames, $restarts restart"
[ "$restarts" -eq 1 ] || what+="s"
echo "soak: $what; lumora-soak's output is kept in build/soak-logs/soak.log"
run "$service_dir/lumora-soak.exe" --frames "$frames" --restarts "$restarts" | tee "$logs/soak.log"
status=${PIPESTATUS[0]}
run "$service_dir/lumorahost.exe" -remove >>"$logs/install.log"
removed=$?
wine_stop
trap - EXIT

where="the whole output is in build/soak-logs/soak.log"
failures=$(sed -n 's/^lumora-soak: missing .*; \([0-9]*\) failures$/\1/p' "$logs/soak.log" | tail -n 1)
case $status in
  0)
    if [ "$removed" -ne 0 ]; then
      echo "soak: FAILED: the run had no failures, but removing the service (lumorahost.exe -remove) failed with exit status $removed; what it said is in build/soak-logs/install.log"
      status=$removed
    else
      echo "soak: no failures ($what; $where)"
    fi ;;
  1) echo "soak: FAILED: lumora-soak counted ${failures:-some} failures (its report above says which; $where)" ;;
  2) echo "soak: FAILED: lumora-soak refused its arguments (--frames $frames --restarts $restarts; see its usage above)" ;;
  3) echo "soak: FAILED: lumora-soak could not open or start the service LumoraSvc (its reason is above; $where)" ;;
  *) echo "soak: FAILED: lumora-soak ended abnormally, with exit status $status, before its report ($where; Wine's own messages are in it too)" ;;
esac
exit "$status"
