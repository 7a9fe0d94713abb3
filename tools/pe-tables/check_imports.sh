#!/usr/bin/env bash
# Checks that every name a program or DLL imports is exported by the DLL it names. Windows
# refuses to start a program with a missing import ("entry point not found"); Wine starts it
# and binds the name to a stub that fails only when called, so under Wine nothing else would
# show such a fault. Each DLL is looked for, by name in any case, in the folders of
# DLL_PATH in order: the build's bin folder (the DLLs that ship, and the stand-ins of those
# that do not), then Wine's own DLLs.
#   check_imports.sh DLL_PATH FILE...
# DLL_PATH: folders separated by ':'. Prints one line per file, "imports: FILE: N names
# from M DLLs, each exported", or one line per fault, and exits 1 when there is any; 2 for
# a bad command line. --help, -h or /? prints the usage on standard output.
set -u
usage="usage: $0 DLL_PATH FILE..."
case "${1:-}" in
  --[hH][eE][lL][pP] | -[hH] | '/?') echo "$usage"; exit 0 ;;
esac
[ $# -ge 2 ] || { echo "$usage" >&2; exit 2; }
. "$(dirname "$0")/pe_tables.sh"
IFS=: read -r -a folders <<<"$1"
shift

work=$(mktemp -d) || { echo "imports: cannot create a temporary folder" >&2; exit 2; }
trap 'rm -rf "$work"' EXIT

# find_dll NAME: the path of the DLL NAME in the first folder that has it.
find_dll() {
  local folder found
  for folder in "${folders[@]}"; do
    found=$(find "$folder" -maxdepth 1 -type f -iname "$1" -print -quit 2>/dev/null)
    [ -n "$found" ] && { echo "$found"; return 0; }
  done
  return 1
}

status=0
for file in "$@"; do
  base=$(basename "$file")
  if ! pe_imports "$file" >"$work/imports"; then
    echo "imports: $base: cannot read its import table"
    status=1
    continue
  fi
  if [ ! -s "$work/imports" ]; then
    echo "imports: $base: no imports read (an unreadable table would pass unseen)"
    status=1
    continue
  fi
  faults=0
  dlls=$(cut -f1 "$work/imports" | sort -fu)
  while IFS= read -r dll; do
    if ! path=$(find_dll "$dll"); then
      echo "imports: $base: imports from $dll, which is in none of $(IFS=' '; echo "${folders[*]}")"
      faults=$((faults + 1))
      continue
    fi
    if ! pe_exports "$path" | sort -u >"$work/exports"; then
      echo "imports: $base: cannot read the export table of $path"
      faults=$((faults + 1))
      continue
    fi
    awk -F'\t' -v dll="$dll" 'tolower($1) == tolower(dll) { print $2 }' "$work/imports" |
      sort -u >"$work/wanted"
    while IFS= read -r name; do
      echo "imports: $base: $name is not exported by $dll ($path)"
      faults=$((faults + 1))
    done < <(comm -23 "$work/wanted" "$work/exports")
  done <<<"$dlls"
  if [ "$faults" -eq 0 ]; then
    echo "imports: $base: $(wc -l <"$work/imports") names from $(wc -l <<<"$dlls") DLLs, each exported"
  else
    status=1
  fi
done
exit $status
