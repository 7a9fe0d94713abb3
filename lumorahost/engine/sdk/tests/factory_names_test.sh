#!/usr/bin/env bash
# lumorahost.exe meets the effects SDK under Microsoft's names: it imports from
# KoExpVima.dll exactly the factory members' decorated names, and exports exactly the
# factory's assignment operators under theirs. The expected names are not written here:
# they are read from objects that clang compiled in Microsoft mode from the SDK's
# declaration (koexpvima.h): the calls of the fixture, and the service's own operators.
#   factory_names_test.sh LUMORAHOST_EXE CALLS_OBJECT OPERATORS_OBJECT PE_TABLES_SH
set -u
[ $# -eq 4 ] || { echo "usage: $0 LUMORAHOST_EXE CALLS_OBJECT OPERATORS_OBJECT PE_TABLES_SH" >&2; exit 2; }
program=$1 calls=$2 operators=$3
. "$4"
nm=${LUMORA_LLVM_NM:-llvm-nm-14}

failures=0
# compare WHAT EXPECTED ACTUAL: the two sorted lists of names must be the same and not empty.
compare() {
  if [ -z "$2" ]; then
    echo "FAILED: $1: no names expected (the Microsoft-mode object was not read)"
    failures=$((failures + 1))
  elif [ "$2" != "$3" ]; then
    echo "FAILED: $1"
    echo "  expected (from the declaration):"; sed 's/^/    /' <<<"$2"
    echo "  in $(basename "$program"):"; sed 's/^/    /' <<<"${3:-(none)}"
    failures=$((failures + 1))
  else
    echo "$1: $(tr '\n' ' ' <<<"$2")"
  fi
}

expected_imports=$("$nm" --undefined-only --format=just-symbols "$calls" |
  sed -n 's/^__imp_//p' | sort) || exit 1
actual_imports=$(pe_imports "$program" |
  awk -F'\t' 'tolower($1) == "koexpvima.dll" { print $2 }' | sort) || exit 1
compare "imported from KoExpVima.dll" "$expected_imports" "$actual_imports"

expected_exports=$("$nm" --defined-only --extern-only --format=just-symbols "$operators" | sort) ||
  exit 1
actual_exports=$(pe_exports "$program" | sort) || exit 1
compare "exported" "$expected_exports" "$actual_exports"

exit $((failures > 0))
