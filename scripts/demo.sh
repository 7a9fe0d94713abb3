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
mkdir -p "$out"
trap wine_stop EXIT
wine_start "$root/build/windows" || exit 1

echo "demo: neither gearbox.dll nor lumorahost.exe is built yet, so there is nothing to run."
echo "demo: output folder $out"
