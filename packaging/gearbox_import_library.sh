#!/usr/bin/env bash
# gearbox_import_library.sh DLL LIB: the import library that Microsoft's linker takes for
# gearbox.dll, made from the DLL's own export table (so it names exactly what the DLL
# exports) with the LLVM tools. Also writes the .def it is made from beside LIB.
set -u
[ $# -eq 2 ] || { echo "usage: gearbox_import_library.sh DLL LIB" >&2; exit 2; }
dll=$1 lib=$2
readobj=$(command -v llvm-readobj-14 || command -v llvm-readobj) ||
  { echo "package: llvm-readobj is missing (Debian's llvm-14)" >&2; exit 1; }
dlltool=$(command -v llvm-dlltool-14 || command -v llvm-dlltool) ||
  { echo "package: llvm-dlltool is missing (Debian's llvm-14)" >&2; exit 1; }
def=${lib%.lib}.def
exports=$("$readobj" --coff-exports "$dll" | awk '$1 == "Name:" && NF == 2 { print "  " $2 }') ||
  exit 1
[ -n "$exports" ] || { echo "package: $dll exports nothing" >&2; exit 1; }
printf 'LIBRARY %s\nEXPORTS\n%s\n' "$(basename "$dll")" "$exports" >"$def" || exit 1
"$dlltool" -m i386:x86-64 -d "$def" -l "$lib" || { echo "package: llvm-dlltool failed on $def" >&2; exit 1; }
