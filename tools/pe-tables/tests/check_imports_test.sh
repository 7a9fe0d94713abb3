#!/usr/bin/env bash
# The import check on a program that imports one name its DLL does not export: it must fail
# and name exactly that import.
#   check_imports_test.sh CHECK DLL_PATH PROBE
set -u
check=$1 dll_path=$2 probe=$3
output=$(bash "$check" "$dll_path" "$probe")
status=$?
echo "$output"
[ "$status" -eq 1 ] || { echo "FAILED: the check exited $status, not 1"; exit 1; }
expected="imports: $(basename "$probe"): NotExportedByTheLibrary is not exported by KoExpVima.dll ("
[ "$(grep -c . <<<"$output")" -eq 1 ] && [[ "$output" == "$expected"* ]] ||
  { echo "FAILED: expected one line starting \"$expected\""; exit 1; }
echo "the missing import was named"
# Its help, on standard output, and a command line too short for it.
for help in --help -h '/?' --HELP; do
  output=$(bash "$check" "$help" 2>/dev/null) ||
    { echo "FAILED: $help exited $?, not 0"; exit 1; }
  [[ "$output" == "usage: $check DLL_PATH FILE..." ]] ||
    { echo "FAILED: $help printed \"$output\" on standard output"; exit 1; }
done
bash "$check" "$dll_path" >/dev/null 2>&1
status=$?
[ "$status" -eq 2 ] || { echo "FAILED: a command line without a file exited $status, not 2"; exit 1; }
echo "the help and a short command line were answered"
