#!/usr/bin/env bash
# gearbox_kit_test.sh KIT VERSION: the gearbox kit as make_gearbox_kit.sh leaves it in the
# folder KIT (…/gearbox-VERSION, its zip beside it): exactly the kit's files; gearbox.dll
# signed; the import library and its .def naming every export gearbox.h declares and
# nothing else; the README of this version; the zip holding the folder as it is.
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
[ $# -eq 2 ] || { echo "usage: gearbox_kit_test.sh KIT VERSION" >&2; exit 2; }
kit=$1 version=$2
# shellcheck source=packaging/signing.sh
. "$root/packaging/signing.sh"
# The certificate the kit was signed with: the maker's when one is named, else the test one
# make_gearbox_kit.sh made beside the kit.
signing_prepare "$(dirname "$kit")/signing" || exit 1
failures=0
check() {  # check WHAT COMMAND...: PASS or FAIL with WHAT
  local what=$1
  shift
  if "$@"; then echo "PASS: $what"; else echo "FAIL: $what"; failures=$((failures + 1)); fi
}

expected_files="README.md gearbox.def gearbox.dll gearbox.h gearbox.lib pnp_conf.json"
check "the kit holds exactly $expected_files" \
  test "$(cd "$kit" && ls | tr '\n' ' ')" = "$expected_files "

check "gearbox.dll is signed" verify_file "$kit/gearbox.dll"

declared=$(sed -n 's/^GEARBOX_API int32_t \([A-Za-z0-9]*\)(.*/\1/p' "$root/gearbox/include/gearbox.h" |
  sort -u | tr '\n' ' ')
listed=$(sed -n '/^EXPORTS/,$ s/^  *\([A-Za-z0-9_]*\)$/\1/p' "$kit/gearbox.def" | sort | tr '\n' ' ')
nm=$(command -v llvm-nm-14 || command -v llvm-nm)
imported=$("$nm" "$kit/gearbox.lib" 2>/dev/null | sed -n 's/^.* T __imp_\(.*\)$/\1/p;s/^.* [A-Z] __imp_\(.*\)$/\1/p' |
  sort -u | tr '\n' ' ')
check "gearbox.h declares the nine exports" test "$(echo "$declared" | wc -w)" -eq 9
check "gearbox.def lists what gearbox.h declares ($listed)" test "$listed" = "$declared"
check "gearbox.lib imports what gearbox.h declares ($imported)" test "$imported" = "$declared"
check "gearbox.lib names gearbox.dll" grep -q "gearbox.dll" "$kit/gearbox.lib"

check "the README is of version $version" grep -q "^# gearbox $version: " "$kit/README.md"
check "the README has no placeholder left" bash -c "! grep -q @VERSION@ '$kit/README.md'"

zip=$kit.zip
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
check "the zip unpacks" bash -c "cd '$unpacked' && cmake -E tar xf '$zip'"
check "the zip holds the kit's folder as it is" diff -r "$kit" "$unpacked/gearbox-$version"

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "the gearbox kit: every check passed"
