#!/usr/bin/env bash
# make demo: the main job end to end under Wine, with what a person wants to look at
# left in build/demo.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root" || exit 1
# shellcheck source=scripts/wine.sh
. scripts/wine.sh

scripts/deps.sh || exit 1
cmake --preset windows >/dev/null || exit 1
cmake --build --preset windows >/dev/null || { echo "demo: the Windows build failed" >&2; exit 1; }

out="$root/build/demo"
rm -rf "$out"
mkdir -p "$out"
trap wine_stop EXIT
wine_start "$root/build/windows" || exit 1

bin="$root/build/windows/bin"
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

echo
echo "demo: lumorahost.exe is not built yet, so only gearbox's controls were shown."
echo "demo: the console transcript is $log"
