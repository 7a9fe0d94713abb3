#!/usr/bin/env bash
# The dump folder "c:\app_dump" under Wine: a plain folder (created when missing) takes the
# dump; a link planted there is never written through. The link is made from Linux, as
# Windows programs cannot make one under Wine, and removed from Linux again.
# Usage: dump_folder_link_test.sh DUMP_PROBE_EXE   (environment: WINEPREFIX, WINE_LOADER)
set -u
probe=$1
drive="$WINEPREFIX/drive_c"
folder="$drive/app_dump"
target=$(mktemp -d) || exit 1
aside=""
if [ -e "$folder" ] || [ -L "$folder" ]; then
  aside="$drive/app_dump.aside.$$"
  mv "$folder" "$aside" || exit 1
fi
cleanup() {
  if [ -L "$folder" ]; then rm -f "$folder"; else rm -rf "$folder"; fi
  rm -rf "$target"
  if [ -n "$aside" ]; then mv "$aside" "$folder"; fi
}
trap cleanup EXIT
status=0
check() {  # check DESCRIPTION CONDITION...
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; status=1; fi
}

said=$("$WINE_LOADER" "$probe" | tr -d '\r')
check "a missing folder is created and takes the dump ($said)" test "$said" = written
check "the dump holds the 16 bytes" test "$(stat -c %s "$folder/dump_probe.yuv" 2>/dev/null)" = 16
rm -rf "$folder"

ln -s "$target" "$folder"
said=$("$WINE_LOADER" "$probe" | tr -d '\r')
check "a link at the folder is refused ($said)" test "$said" = refused
check "nothing was written where the link points" test -z "$(ls -A "$target")"
exit $status
