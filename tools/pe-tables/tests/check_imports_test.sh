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
