# Reads the import and export tables of a Windows PE file (a program or a DLL) with
# llvm-objdump. Sourced by the checks that compare them; each function fails, saying why on
# standard error, when the file cannot be read or a line of its tables is not understood.
#   pe_imports FILE: one line "DLL<TAB>NAME" per name FILE imports ("#N" for an import by
#     ordinal N)
#   pe_exports FILE: one line per name FILE exports (forwarded names included)

pe_objdump=${LUMORA_LLVM_OBJDUMP:-llvm-objdump-14}

pe_tables() {
  "$pe_objdump" -p "$1" || { echo "pe-tables: $pe_objdump cannot read $1" >&2; return 1; }
}

pe_imports() {
  local tables
  tables=$(pe_tables "$1") || return 1
  awk -v file="$1" '
    /^The Import Tables:/ { section = "imports"; next }
    /^Export Table:/ || /^The Function Table/ { section = "" }
    section != "imports" { next }
    /^ +DLL Name: / { dll = $3; names = 0; next }
    /^ +Hint\/Ord +Name$/ { names = 1; next }
    /^ *$/ || /^ +lookup / { names = 0; next }
    names && NF == 2 && $1 ~ /^[0-9]+$/ { print dll "\t" $2; next }
    names && NF == 1 && $1 ~ /^[0-9]+$/ { print dll "\t#" $1; next }
    names { print "pe-tables: " file ": cannot read the import line \"" $0 "\"" > "/dev/stderr"; bad = 1 }
    END { exit bad }' <<<"$tables"
}

pe_exports() {
  local tables
  tables=$(pe_tables "$1") || return 1
  # After the header line, each entry is the ordinal, the address (absent for a forwarded
  # name), the name, then "(forwarded to ...)" for a forwarded one. Entries without a name
  # (exported by ordinal only, such as the table's base) are left out.
  awk -v file="$1" '
    /^Export Table:/ { section = "exports"; next }
    section == "exports" && /^ +Ordinal +RVA +Name$/ { names = 1; next }
    !names { next }
    /^ *$/ { names = 0; section = ""; next }
    $1 ~ /^[0-9]+$/ && NF == 4 && $2 == "(forwarded" && $3 == "to" { next }
    $0 ~ /^( +[0-9]+( +(0x[0-9a-f]+|0))?)+$/ { next }
    $1 ~ /^[0-9]+$/ && NF == 3 && $2 ~ /^0x[0-9a-f]+$/ { print $3; next }
    $1 ~ /^[0-9]+$/ && NF >= 5 && $3 == "(forwarded" && $4 == "to" { print $2; next }
    { print "pe-tables: " file ": cannot read the export line \"" $0 "\"" > "/dev/stderr"; bad = 1 }
    END { exit bad }' <<<"$tables"
}
