#!/usr/bin/env bash
# The Lumora MSI as a laptop maker's image installs it, in a Wine prefix of its own:
#   1. two packages made from the Windows build (this version, and one a patch level
#      newer), every signature in them verified (the MSI's and each program's and DLL's);
#   2. msiexec /i: the files in C:\Program Files\Norvane\Lumora, the service registered as
#      -install registers it, its event sources, the effects key with 0 and 0; the service
#      running under the control manager and answering dmft-sim with effects;
#   3. msiexec /i of another build of the same version, then of the newer package: each
#      replaces the one installed in place and keeps the selection; an older package is
#      refused; the service runs the newer programs and answers with effects;
#   4. msiexec /x: no file, service, event source or value of the package left.
# Wine's installer registers a service in the registry but not with the running control
# manager, which then cannot start or open it until the prefix boots again: the test boots
# the prefix again after each install (Windows starts it at the end of the install).
#   package_wine_test.sh BIN_DIR VERSION WORK_DIR
# WINE_LOADER and the rest of the Wine environment come from ctest (cmake/wine.env).
set -u
[ $# -eq 3 ] || { echo "usage: $0 BIN_DIR VERSION WORK_DIR" >&2; exit 2; }
bin=$1 version=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
[ -n "${WINE_LOADER:-}" ] || { echo "package_wine_test: WINE_LOADER must come from ctest" >&2; exit 2; }
# shellcheck source=scripts/wine.sh
. "$root/scripts/wine.sh" || exit 2
# shellcheck source=packaging/signing.sh
. "$root/packaging/signing.sh"

failed=0
check() {  # check WHAT COMMAND...: runs COMMAND, says WHAT with its outcome
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failed=1; fi
}
W() { "$WINE_LOADER" "$@" 2>/dev/null | tr -d '\r'; }
quietly() { "$WINE_LOADER" "$@" >/dev/null 2>&1; }
prefix=$work/wine
program_files="$prefix/drive_c/Program Files/Norvane"
rm -rf "$work"
mkdir -p "$work" || exit 1
trap wine_stop EXIT

# 1. The packages and their signatures.
IFS=. read -r major minor patch <<<"$version"
newer=$major.$minor.$((patch + 1))
first=$("$root/packaging/make_msi.sh" "$bin" "" "$version" "$work/packages" | tail -n 1) || exit 1
second=$("$root/packaging/make_msi.sh" "$bin" "" "$newer" "$work/packages" | tail -n 1) || exit 1
signing_prepare "$work/packages/signing" || exit 1
every_file_signed() {
  local msi=$1 out=$work/extracted/$(basename "$1") file count=0
  rm -rf "$out"
  mkdir -p "$out"
  verify_file "$msi" || { echo "not signed: $msi"; return 1; }
  (cd "$out" && msiextract "$msi" >/dev/null) || return 1
  while IFS= read -r -d '' file; do
    verify_file "$file" || { echo "not signed: $file"; return 1; }
    count=$((count + 1))
  done < <(find "$out" -type f \( -iname '*.exe' -o -iname '*.dll' \) -print0)
  [ "$count" -eq 4 ]
}
check "every signature of $(basename "$first")" every_file_signed "$first"
check "every signature of $(basename "$second")" every_file_signed "$second"
cp "$bin/lumorahost.exe" "$work/unsigned.exe"
unsigned_fails() { ! verify_file "$1"; }
check "an unsigned program is told apart" unsigned_fails "$work/unsigned.exe"

windows_path() { printf 'Z:%s' "${1//\//\\}"; }
boot_again() {
  wine_stop
  wine_start "$prefix" package_test || exit 1
}
status() { W "$bin/lumora-ctl.exe" status; }
running() {
  local waited=0
  until status | grep -q "^service: LumoraSvc is running"; do
    [ $waited -ge 300 ] && return 1
    sleep 0.1
    waited=$((waited + 1))
  done
}
streams_with_effects() {
  local out
  out=$(W "$bin/dmft-sim.exe" --phase 640x480,nv12,90,30 | tail -n 1)
  echo "   $out"
  grep -q "torn 0, foreign 0, missing 0, extra 0" <<<"$out" && ! grep -q " 0 processed" <<<"$out"
}
value() { W reg query 'HKLM\SOFTWARE\Norvane\Display\DMFT' /v "$1" | awk -v name="$1" '$1 == name { print $2 " " $3 }'; }

wine_start "$prefix" package_test || exit 1
# The installer needs the prefix's setup done; its processes keep any stream open.
"$WINE_LOADER" wineboot -i </dev/null >/dev/null 2>&1

# 2. The install.
check "msiexec /i of $version" quietly msiexec /i "$(windows_path "$first")" /qn
for file in lumorahost.exe lumora-ctl.exe KoExpVima.dll KoExpVimaStandin.dll dmft.cfg KoWallpapers.png; do
  check "installed: $file" test -f "$program_files/Lumora/$file"
done
service_key='HKLM\SYSTEM\CurrentControlSet\Services\LumoraSvc'
check "the service's start type, account and display name" bash -c "
  out=\$('$WINE_LOADER' reg query '$service_key' 2>/dev/null | tr -d '\r')
  grep -q 'Start    REG_DWORD    0x2' <<<\"\$out\" && grep -q 'ObjectName    REG_SZ    NT AUTHORITY\\\\LocalService' <<<\"\$out\" &&
  grep -q 'DisplayName    REG_SZ    Lumora Svc' <<<\"\$out\" && grep -q 'lumorahost.exe' <<<\"\$out\""
for source in 'Lumora Service' LumoraSvc; do
  check "the event source $source names its message file" bash -c "
    '$WINE_LOADER' reg query 'HKLM\SYSTEM\CurrentControlSet\Services\EventLog\Application\\$source' /v EventMessageFile 2>/dev/null |
      tr -d '\r' | grep -q 'Norvane\\\\Lumora\\\\lumorahost.exe'"
done
check "the selection is 0" test "$(value KoSDKEffectEnum)" = "REG_DWORD 0x0"
check "kelpie_Dbg is 0" test "$(value kelpie_Dbg)" = "REG_DWORD 0x0"
boot_again
check "the service runs under the control manager" running
check "lumora-ctl effects blur=2" quietly "$bin/lumora-ctl.exe" effects blur=2
check "dmft-sim gets processed frames, every answer whole" streams_with_effects

# 3. Another build of the same version (a product of its own), then the upgrade, then an
# older package, refused.
installed_versions() {
  W reg query 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall' /s |
    awk '/^HKEY/ { name = ""; version = "" } $1 == "DisplayName" { name = $3 } $1 == "DisplayVersion" { version = $3 }
         name == "Lumora" && version != "" { print version; name = "" }'
}
product_code() { msiinfo export "$1" Property | awk -F'\t' '$1 == "ProductCode" { print $2 }'; }
rebuilt=$("$root/packaging/make_msi.sh" "$bin" "" "$version" "$work/rebuilt" | tail -n 1) || exit 1
check "a rebuild of $version is a product of its own" test "$(product_code "$rebuilt")" != "$(product_code "$first")"
check "msiexec /i of the rebuild of $version over $version" quietly msiexec /i "$(windows_path "$rebuilt")" /qn
check "the product installed is $version, once" test "$(installed_versions)" = "$version"
check "msiexec /i of $newer over $version" quietly msiexec /i "$(windows_path "$second")" /qn
check "the selection is kept" test "$(value KoSDKEffectEnum)" = "REG_DWORD 0x21"
check "the product installed is $newer, and only it" test "$(installed_versions)" = "$newer"
check "msiexec /i of $version over $newer is refused" bash -c "! '$WINE_LOADER' msiexec /i '$(windows_path "$first")' /qn >/dev/null 2>&1"
check "the product installed is still $newer" test "$(installed_versions)" = "$newer"
check "one product installed" test "$(find "$program_files" -name lumorahost.exe | wc -l)" = 1
boot_again
check "the service runs again" running
check "dmft-sim gets processed frames after the upgrade" streams_with_effects

# 4. The removal.
check "msiexec /x" quietly msiexec /x "$(windows_path "$second")" /qn
check "no file left" test ! -e "$program_files"
check "no service left" bash -c "! '$WINE_LOADER' reg query '$service_key' >/dev/null 2>&1"
for source in 'Lumora Service' LumoraSvc; do
  check "no event source $source left" bash -c "! '$WINE_LOADER' reg query 'HKLM\SYSTEM\CurrentControlSet\Services\EventLog\Application\\$source' >/dev/null 2>&1"
done
check "no value of the package left" bash -c "! '$WINE_LOADER' reg query 'HKLM\SOFTWARE\Norvane\Display\DMFT' /v KoSDKEffectEnum >/dev/null 2>&1 &&
  ! '$WINE_LOADER' reg query 'HKLM\SOFTWARE\Norvane\Display\DMFT' /v kelpie_Dbg >/dev/null 2>&1"
boot_again
check "the control manager knows no LumoraSvc" bash -c "'$WINE_LOADER' '$bin/lumora-ctl.exe' status 2>/dev/null | tr -d '\r' | grep -q 'LumoraSvc is not installed'"

[ $failed -eq 0 ] && echo "package_wine_test: every check passed" || echo "package_wine_test: some checks FAILED"
exit $failed
