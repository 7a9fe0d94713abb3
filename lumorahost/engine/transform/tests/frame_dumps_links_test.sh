#!/usr/bin/env bash
# The frame dumps under Wine, whatever stands at "c:\app_dump" or at a dump's name: a plain
# folder (created when missing) takes the dump, and nothing outside the folder changes,
# neither through a link at the folder, a link or a hard link at the dump's name, nor a
# link put at the folder's name while a dump holds the folder. Links are made from Linux,
# as Windows programs cannot make them under Wine, and removed from Linux again (Windows'
# calls would delete what they lead to).
# Usage: frame_dumps_links_test.sh DUMP_PROBE_EXE   (environment: WINEPREFIX, WINE_LOADER)
set -u
probe=$1
drive="$WINEPREFIX/drive_c"
folder="$drive/app_dump"
held="$drive/app_dump.held.$$"
outside="$drive/app_dump.outside.$$"
work=$(mktemp -d) || exit 1
aside=""
if [ -e "$folder" ] || [ -L "$folder" ]; then
  aside="$drive/app_dump.aside.$$"
  mv "$folder" "$aside" || exit 1
fi
remove() {  # remove PATH...: a link itself, never what it leads to
  local path
  for path; do
    if [ -L "$path" ]; then rm -f "$path"; else rm -rf "$path"; fi
  done
}
cleanup() {
  remove "$folder" "$held" "$outside" "$work"
  if [ -n "$aside" ]; then mv "$aside" "$folder"; fi
}
trap cleanup EXIT
status=0
check() {  # check DESCRIPTION CONDITION...
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; status=1; fi
}

printf '\001\002\003\004\005\006\007\010\011\012\013\014\015\016\017\020' >"$work/dump"
# What lies outside the folder, which no case may change: a file and an empty folder.
outside_state() {
  (cd "$outside" && find . -printf '%p %y %s %n\n' | sort && cat target.yuv)
}
is_dump() {  # is_dump PATH: a plain file of its own holding the probe's 16 bytes
  [ -f "$1" ] && [ ! -L "$1" ] && [ "$(stat -c %h "$1")" = 1 ] && cmp -s "$1" "$work/dump"
}
no_new_files() { [ -z "$(find "$1" -name '*.new')" ]; }

not_plain="Frame dump c:\\app_dump\\dump_probe.yuv not written: c:\\app_dump is a link, a junction or a file, not a plain folder."
not_replaced="Frame dump c:\\app_dump\\dump_probe.yuv not written: what stands at its name (a folder, a link to one, a file in use) cannot be replaced, system error 5."

# Each case: its name, what it puts in place (a shell command), the probe's whole output,
# and what must hold afterwards besides an unchanged outside.
cases=(
  "a missing folder|:|written|is_dump $folder/dump_probe.yuv"
  "a link at the folder|ln -s $outside $folder|$not_plain refused|test -L $folder"
  "a file at the folder's name|echo file >$folder|$not_plain refused|test -f $folder"
  "a link at the dump's name to a file|mkdir $folder && ln -s $outside/target.yuv $folder/dump_probe.yuv|written|is_dump $folder/dump_probe.yuv"
  "a link at the dump's name to nothing|mkdir $folder && ln -s $outside/absent.yuv $folder/dump_probe.yuv|written|is_dump $folder/dump_probe.yuv"
  "a hard link at the dump's name|mkdir $folder && ln $outside/target.yuv $folder/dump_probe.yuv|written|is_dump $folder/dump_probe.yuv"
  "a link at the dump's name to a folder|mkdir $folder && ln -s $outside/folder $folder/dump_probe.yuv|$not_replaced refused|test -L $folder/dump_probe.yuv"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name setup expected after <<<"$entry"
  remove "$folder" "$outside"
  mkdir -p "$outside/folder" && echo "what the link leads to" >"$outside/target.yuv"
  before=$(outside_state)
  eval "$setup" || { echo "FAILED: $name: cannot set up"; status=1; continue; }
  said=$("$WINE_LOADER" "$probe" | tr -d '\r' | paste -sd ' ')
  check "$name: the probe says \"$expected\" (said \"$said\")" test "$said" = "$expected"
  check "$name: nothing outside the folder changed" test "$(outside_state)" = "$before"
  check "$name: $after" $after
  if [ -d "$folder" ] && [ ! -L "$folder" ]; then
    check "$name: no new file is left in the folder" no_new_files "$folder"
  fi
done

# The folder swapped for a link to elsewhere while a dump holds it: the dump goes to the
# folder that was checked, or nowhere.
remove "$folder" "$outside"
mkdir -p "$folder" "$outside/folder" && echo "what the link leads to" >"$outside/target.yuv"
before=$(outside_state)
mkfifo "$work/go"
"$WINE_LOADER" "$probe" --hold <"$work/go" >"$work/said" 2>&1 &
probe_pid=$!
exec {go}>"$work/go"
tries=0
until grep -q "folder held" "$work/said" || [ $tries -ge 300 ]; do
  tries=$((tries + 1))
  sleep 0.1
done
mv "$folder" "$held" && ln -s "$outside" "$folder"
echo go >&"$go"
exec {go}>&-
wait "$probe_pid"
said=$(tr -d '\r' <"$work/said" | paste -sd ' ')
check "a link put at the folder's name while a dump holds it: nothing outside the folder changed (said \"$said\")" \
  test "$(outside_state)" = "$before"
exit $status
