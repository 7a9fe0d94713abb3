#!/usr/bin/env bash
# make package: what a laptop maker receives, in build/package/:
#   Lumora-<version>-x64[-standin-sdk].msi   the service, signed, with its side files
#   gearbox-<version>/ and gearbox-<version>.zip   the kit for gearbox.dll's hosts
# The version is the project's (the top CMakeLists.txt). The SDK's DLLs come from the folder
# LUMORA_SDK_DIR names; without it the SDK stand-in of this build goes in, and the MSI's name
# ends in -standin-sdk. LUMORA_SIGNING_CERT, LUMORA_SIGNING_KEY and
# LUMORA_SIGNING_PASSWORD_FILE name a real certificate (packaging/signing.sh); without them
# a test certificate made in build/package/signing signs.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root" || exit 1
# shellcheck source=scripts/build_tree.sh
. scripts/build_tree.sh

scripts/deps.sh || exit 1
build_preset package windows --target lumorahost lumora-ctl KoExpVima KoExpVimaStandin gearbox \
  >/dev/null || { echo "package: the Windows build failed" >&2; exit 1; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/windows/CMakeCache.txt)
[ -n "$version" ] || { echo "package: the project's version is not in build/windows/CMakeCache.txt" >&2; exit 1; }
sdk=${LUMORA_SDK_DIR:-}
if [ -n "$sdk" ] && [ ! -d "$sdk" ]; then
  echo "package: LUMORA_SDK_DIR names $sdk, which is not a folder" >&2
  exit 1
fi

out=$root/build/package
bin=$root/build/windows/bin
msi=$(packaging/make_msi.sh "$bin" "$sdk" "$version" "$out" | tail -n 1) && [ -f "$msi" ] ||
  { echo "package: the MSI was not made" >&2; exit 1; }
kit=$(packaging/make_gearbox_kit.sh "$bin" "$version" "$out" | tail -n 1) && [ -f "$kit" ] ||
  { echo "package: the gearbox kit was not made" >&2; exit 1; }
# What the MSI was made from (the staged files, its WiX source and wixl's log) stays only
# when it failed.
rm -rf "$out/stage-lumora-$version" "$out/lumora-$version.wxs" "$out/wixl-$version.log"
echo "package: $msi"
echo "package: ${kit%.zip}/ and $kit"
[ -z "${LUMORA_SIGNING_CERT:-}" ] &&
  echo "package: signed with the test certificate $out/signing/test-signing.crt (not for release)"
exit 0
