#!/usr/bin/env bash
# make_gearbox_kit.sh BIN VERSION OUT: the gearbox kit for a host's developers, in the
# folder OUT/gearbox-VERSION and as OUT/gearbox-VERSION.zip: gearbox.dll from BIN (signed,
# packaging/signing.sh), gearbox.h, gearbox.lib (the import library Microsoft's linker
# takes, with its .def), an example pnp_conf.json and the kit's README.md. Prints the zip's
# path on its last line.
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
# shellcheck source=packaging/signing.sh
. "$here/signing.sh"
[ $# -eq 3 ] || { echo "usage: make_gearbox_kit.sh BIN VERSION OUT" >&2; exit 2; }
bin=$1 version=$2 out=$3
mkdir -p "$out" || exit 1
out=$(cd "$out" && pwd)
kit=$out/gearbox-$version
rm -rf "$kit" "$kit.zip"
mkdir -p "$kit" || exit 1
signing_prepare "$out/signing" || exit 1
cp "$bin/gearbox.dll" "$kit/" || { echo "package: $bin/gearbox.dll is missing" >&2; exit 1; }
sign_file "$kit/gearbox.dll" || exit 1
"$here/gearbox_import_library.sh" "$kit/gearbox.dll" "$kit/gearbox.lib" || exit 1
cp "$root/gearbox/include/gearbox.h" "$here/gearbox_kit/pnp_conf.json" "$kit/" || exit 1
sed "s/@VERSION@/$version/g" "$here/gearbox_kit/README.md" >"$kit/README.md" || exit 1
(cd "$out" && cmake -E tar cf "gearbox-$version.zip" --format=zip "gearbox-$version") ||
  { echo "package: the kit's zip was not made" >&2; exit 1; }
echo "$kit.zip"
