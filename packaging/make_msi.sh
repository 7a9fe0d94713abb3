#!/usr/bin/env bash
# make_msi.sh BIN SDK VERSION OUT: the Lumora MSI of version VERSION, signed, in the folder
# OUT, from the Windows build's programs in BIN and the effects SDK's DLLs in the folder
# SDK (every *.dll there, as their vendor ships and signs them); an empty SDK takes the
# SDK stand-in from BIN instead (signed here like the programs), and the package's name
# then says so. The programs are signed before they go in (packaging/signing.sh). Prints
# the MSI's path on its last line.
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
# shellcheck source=packaging/signing.sh
. "$here/signing.sh"
# shellcheck source=scripts/wallpaper.sh
. "$root/scripts/wallpaper.sh"

if [ $# -ne 4 ]; then
  echo "usage: make_msi.sh BIN SDK VERSION OUT" >&2
  exit 2
fi
bin=$1 sdk=$2 version=$3 out=$4
mkdir -p "$out" || exit 1
out=$(cd "$out" && pwd)
stage=$out/stage-lumora-$version
rm -rf "$stage"
mkdir -p "$stage" || exit 1
signing_prepare "$out/signing" || exit 1

for program in lumorahost.exe lumora-ctl.exe; do
  cp "$bin/$program" "$stage/" || { echo "package: $bin/$program is missing" >&2; exit 1; }
  sign_file "$stage/$program" || exit 1
done
cp "$root/lumorahost/side_files/dmft.cfg" "$stage/" || exit 1
draw_wallpaper "$stage/KoWallpapers.png" || { echo "package: the wallpaper was not drawn" >&2; exit 1; }

suffix=
sdk_dlls=()
if [ -z "$sdk" ]; then
  suffix=-standin-sdk
  for dll in KoExpVima.dll KoExpVimaStandin.dll; do
    cp "$bin/$dll" "$stage/" || { echo "package: $bin/$dll is missing" >&2; exit 1; }
    sign_file "$stage/$dll" || exit 1
    sdk_dlls+=("$dll")
  done
else
  for dll in "$sdk"/*.dll; do
    [ -f "$dll" ] || continue
    cp "$dll" "$stage/" || exit 1
    sdk_dlls+=("$(basename "$dll")")
    osslsigncode verify -in "$dll" >/dev/null 2>&1 ||
      echo "package: $(basename "$dll") of the SDK carries no valid signature" >&2
  done
  [ ${#sdk_dlls[@]} -gt 0 ] || { echo "package: no DLL in the SDK folder $sdk" >&2; exit 1; }
fi

# A component's GUID made from its name: the same in every version, so that an upgrade
# replaces each component in place.
guid() {
  local h
  h=$(printf 'lumora-msi:%s' "$1" | sha1sum | cut -c1-32)
  printf '%s-%s-5%s-8%s-%s' "${h:0:8}" "${h:8:4}" "${h:13:3}" "${h:17:3}" "${h:20:12}"
}
components= refs=
for dll in "${sdk_dlls[@]}"; do
  id=Sdk_${dll//[^A-Za-z0-9]/_}
  components+="            <Component Id=\"$id\" Guid=\"$(guid "sdk:$dll")\" Win64=\"yes\">
              <File Id=\"$id\" Name=\"$dll\" Source=\"$dll\" KeyPath=\"yes\"/>
            </Component>
"
  refs+="      <ComponentRef Id=\"$id\"/>
"
done

wxs=$out/lumora-$version.wxs
msi=$out/Lumora-$version-x64$suffix.msi
IFS=. read -r major minor patch <<<"$version"
[[ "$major.$minor.$patch" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] ||
  { echo "package: the version $version is not MAJOR.MINOR.PATCH" >&2; exit 1; }
VERSION=$version NEXT_PATCH_VERSION=$major.$minor.$((patch + 1)) COMPONENTS=$components REFS=$refs \
  GUID_SERVICE=$(guid service) GUID_CONTROL=$(guid control) GUID_SIDE_FILES=$(guid side-files) \
  GUID_SETTINGS=$(guid settings) GUID_MAKER_FOLDER=$(guid maker-folder) UPGRADE_CODE=$(guid upgrade) \
  awk '{
    gsub(/@VERSION@/, ENVIRON["VERSION"]); gsub(/@NEXT_PATCH_VERSION@/, ENVIRON["NEXT_PATCH_VERSION"])
    gsub(/@UPGRADE_CODE@/, ENVIRON["UPGRADE_CODE"]); gsub(/@GUID_SERVICE@/, ENVIRON["GUID_SERVICE"])
    gsub(/@GUID_CONTROL@/, ENVIRON["GUID_CONTROL"]); gsub(/@GUID_SIDE_FILES@/, ENVIRON["GUID_SIDE_FILES"])
    gsub(/@GUID_SETTINGS@/, ENVIRON["GUID_SETTINGS"]); gsub(/@GUID_MAKER_FOLDER@/, ENVIRON["GUID_MAKER_FOLDER"])
    if ($0 == "@SDK_COMPONENTS@") { printf "%s", ENVIRON["COMPONENTS"]; next }
    if ($0 == "@SDK_REFS@") { printf "%s", ENVIRON["REFS"]; next }
    print
  }' "$here/lumora.wxs.in" >"$wxs" || exit 1
log=$out/wixl-$version.log
# wixl takes the files' sources relative to the folder it runs in: the stage.
if ! (cd "$stage" && wixl -a x64 -o "$msi" "$wxs") >"$log" 2>&1; then
  cat "$log" >&2
  echo "package: wixl could not make $msi" >&2
  exit 1
fi
sign_file "$msi" || exit 1
echo "$msi"
