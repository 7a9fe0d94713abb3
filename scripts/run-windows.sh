#!/usr/bin/env bash
# scripts/run-windows.sh [OPTIONS] PROGRAM [ARGS...]: runs a program of the Windows build by
# hand, under Wine, in the project's Wine prefix for such runs, build/run-wine (created on
# first use), with the server started and the prefix booted as for the tests
# (scripts/wine.sh). docs/running-by-hand.md has the recipes.
#
# PROGRAM is a program of the Windows build, with or without ".exe" (lumora-foreground and
# lumora-foreground.exe are the same), or, when the build has none of that name, one of
# Wine's own (reg, sc, cmd, ...), or a path. A program of the build that is not built yet is
# built first (its one CMake target, under the tree's build lock; build/windows is
# configured first when it is not yet), saying so on standard error.
#
# Before the program runs, the framework stand-in (build/windows/standins/nexacore.dll) is
# installed where gearbox.dll's loader looks for it, C:\windows\system32\Norvane\NEXA, when it
# is missing there or differs from the build's; the SDK stand-in (KoExpVima.dll and
# KoExpVimaStandin.dll) is already beside the service's programs in build/windows/bin, and
# FramewatchAPI.dll beside gearbox.dll. The stand-ins' state in the prefix's registry
# (HKLM\SOFTWARE\NexaStandin, KoExpVimaStandin, FramewatchStandin) is kept from one run to
# the next, as set by the programs or by hand; faults set there are named on standard error.
#
# Options (before PROGRAM):
#   --with 'COMPANION [ARGS...]'  starts COMPANION (named as PROGRAM is; its words split at
#       spaces) in the same prefix and Wine session before PROGRAM, and ends it when PROGRAM
#       ends. Repeatable; companions start in order, each once the one before is ready. Its
#       output goes to build/run-wine-logs/COMPANION.log, its standard input is a pipe that
#       stays open until PROGRAM ends.
#   --ready TEXT  the companion of the --with before is ready once its output shows TEXT
#       (the defaults: lumora-foreground once it says its start is done, dmft-sim once
#       connected to the service, game-sim once it has published its frame report; any
#       other is taken as ready as it starts). At most 60 s, else the run fails.
#   --no-standins  leaves C:\windows\system32\Norvane\NEXA in the prefix as it is.
#   --help
# When PROGRAM ends, each companion's standard input is closed (lumora-foreground stops the
# service on that, dmft-responder ends: each is given 15 s), then whatever is still running
# in the prefix (companions, services, the boot's processes) is ended with the prefix's
# server.
#
# RUN_WINDOWS_PREFIX=FOLDER runs in that prefix instead (the companions' output then goes to
# FOLDER-logs).
#
# Standard input, output and error are the program's own; the exit status is the
# program's (Wine gives 8 bits), or 125 when this script fails before or around it (what
# failed and what to do is said on standard error).
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
tree="$root/build/windows"
bin="$tree/bin"
# RUN_WINDOWS_PREFIX: another prefix (the script's own test uses one in its build tree).
prefix=${RUN_WINDOWS_PREFIX:-$root/build/run-wine}
logs="$prefix-logs"
ready_seconds=60
stop_seconds=15

say() { echo "run-windows: $*" >&2; }
fail() {
  say "$@"
  exit 125
}
usage() {
  cat >&2 <<'USAGE'
usage: scripts/run-windows.sh [--with 'COMPANION [ARGS...]' [--ready TEXT]]... [--no-standins]
                              PROGRAM [ARGS...]
  PROGRAM: a program of build/windows/bin, ".exe" optional (built when missing), or one of
  Wine's own (reg, sc, cmd, ...). Example:
    scripts/run-windows.sh --with lumora-foreground dmft-sim --phase 640x480,nv12,300,30
  See docs/running-by-hand.md.
USAGE
}

# The command line: options, then PROGRAM and its arguments.
companion_commands=()
companion_ready=()
companion_ready_set=()
install_standins=1
while [ $# -gt 0 ]; do
  case "$1" in
    --with)
      [ $# -ge 2 ] || { usage; fail "--with needs a companion: --with 'PROGRAM [ARGS...]'"; }
      read -ra words <<<"$2"
      [ ${#words[@]} -gt 0 ] || { usage; fail "--with '$2' names no program"; }
      companion_commands+=("$2")
      companion_ready+=("")
      companion_ready_set+=(0)
      shift 2
      ;;
    --ready)
      [ $# -ge 2 ] || { usage; fail "--ready needs a text"; }
      last=$((${#companion_commands[@]} - 1))
      [ $last -ge 0 ] || { usage; fail "--ready '$2' comes before any --with: it says when the companion before it is ready"; }
      companion_ready[last]=$2
      companion_ready_set[last]=1
      shift 2
      ;;
    --no-standins) install_standins=0; shift ;;
    --help | -h) usage; exit 0 ;;
    --) shift; break ;;
    --*) usage; fail "unknown option $1 (options come before PROGRAM)" ;;
    *) break ;;
  esac
done
if [ $# -eq 0 ]; then
  usage
  fail "no PROGRAM given"
fi

"$root/scripts/deps.sh" || fail "the Debian packages the build and Wine need are missing (see deps: above)"
# shellcheck source=scripts/wine.sh
. "$root/scripts/wine.sh" || fail "cannot read the Wine settings (cmake/wine.env)"
# shellcheck source=scripts/build_tree.sh
. "$root/scripts/build_tree.sh"

# Wine's own programs: the prefix's system folder once it exists, else the folder Wine's
# PE files are installed in.
wine_program_dirs=("$prefix/drive_c/windows/system32")
for dir in /usr/lib/x86_64-linux-gnu/wine/x86_64-windows /usr/lib64/wine/x86_64-windows \
  /usr/lib/wine/x86_64-windows /usr/local/lib/wine/x86_64-windows \
  "$(dirname "$WINE_LOADER")/../lib/wine/x86_64-windows"; do
  [ -d "$dir" ] && wine_program_dirs+=("$dir")
done
is_wine_program() {
  local name=${1,,} dir
  for dir in "${wine_program_dirs[@]}"; do
    [ -f "$dir/$name.exe" ] && return 0
  done
  return 1
}

# The CMake target that makes build/windows/bin/NAME.exe, from the tree's build.ninja.
target_of() {
  awk -v out="bin/$1.exe" '$1 == "build" && $3 == "phony" && $4 == out && NF == 4 {
      t = $2; sub(/:$/, "", t); print t; exit }' "$tree/build.ninja"
}

# Configures build/windows when it is not yet, then builds TARGETS; run under the tree's
# lock. Sets built_missing to the names of the programs no target makes.
build_log=
build_programs() {
  local name target targets=()
  build_log=$(mktemp) || { say "cannot create a temporary file"; return 1; }
  if [ ! -f "$tree/CMakeCache.txt" ] || [ ! -f "$tree/build.ninja" ]; then
    say "build/windows is not configured yet: configuring it (cmake --preset windows)"
    if ! (cd "$root" && cmake --preset windows) >"$build_log" 2>&1; then
      tr -d '\r' <"$build_log" >&2
      say "configuring the windows preset failed (its output is above): fix that, or run make test, which says more"
      return 1
    fi
  fi
  built_missing=()
  for name in "${to_build[@]}"; do
    [ -f "$bin/$name.exe" ] && continue  # another build made it meanwhile
    target=$(target_of "$name")
    if [ -z "$target" ]; then
      built_missing+=("$name")
    else
      targets+=("$target")
    fi
  done
  [ ${#built_missing[@]} -eq 0 ] || return 0
  if [ "$need_nexacore" -eq 1 ] && [ ! -f "$tree/standins/nexacore.dll" ]; then
    targets+=(nexacore)
  fi
  [ ${#targets[@]} -gt 0 ] || return 0
  say "building ${targets[*]} (cmake --build build/windows --target ${targets[*]}): not built yet"
  if ! cmake --build "$tree" --target "${targets[@]}" >"$build_log" 2>&1; then
    tr -d '\r' <"$build_log" >&2
    say "building ${targets[*]} failed (the compiler's output is above): fix the sources, then run the same command again"
    return 1
  fi
}

# resolve NAME: sets r_path (what the Wine loader is given), r_name (the name shown) and
# r_build (1 for a program of the build). A program of the build that is missing is
# added to to_build.
resolve() {
  local name=$1 base
  r_build=0
  case "$name" in
    */*)
      # A Linux path: it must name a file.
      [ -f "$name" ] || fail "$name does not exist (a PROGRAM with a / is a path of a file; name a program of the build or of Wine without one)"
      r_path=$name r_name=$(basename "$name")
      r_name=${r_name%.exe}
      return 0
      ;;
    *\\*)
      # A Windows path (C:\...): Wine finds it, or says it cannot.
      r_path=$name r_name=${name##*\\}
      r_name=${r_name%.exe}
      return 0
      ;;
  esac
  base=${name%.exe}
  base=${base%.EXE}
  r_name=$base
  if [ -f "$bin/$base.exe" ]; then
    r_path="$bin/$base.exe" r_build=1
  elif is_wine_program "$base"; then
    r_path=$base
  else
    r_path="$bin/$base.exe" r_build=1
    to_build+=("$base")
  fi
}

to_build=()
need_nexacore=0
main_command=("$@")
resolve "$1"
main_path=$r_path main_name=$r_name main_build=$r_build any_build=$r_build
companion_paths=() companion_names=() companion_args=()
for command_line in "${companion_commands[@]}"; do
  read -ra words <<<"$command_line"
  resolve "${words[0]}"
  companion_paths+=("$r_path")
  companion_names+=("$r_name")
  companion_args+=("${words[*]:1}")
  [ "$r_build" -eq 1 ] && any_build=1
done
# Whatever of the build runs may load gearbox.dll, which needs the framework stand-in.
[ "$any_build" -eq 1 ] && [ "$install_standins" -eq 1 ] && [ ! -f "$tree/standins/nexacore.dll" ] &&
  need_nexacore=1
if [ ${#to_build[@]} -gt 0 ] || [ "$need_nexacore" -eq 1 ]; then
  with_build_lock run-windows "$tree" build_programs
  status=$?
  [ -n "$build_log" ] && rm -f "$build_log"
  [ $status -eq 0 ] || exit 125
  if [ ${#built_missing[@]} -gt 0 ]; then
    programs=$(awk '$1 == "build" && $3 == "phony" && $4 ~ /^bin\/[^\/]*\.exe$/ && NF == 4 {
        p = $4; sub(/^bin\//, "", p); sub(/\.exe$/, "", p); if (p !~ /_test$|_tests$|_probe$|_host$/) print p }' \
      "$tree/build.ninja" | sort -u | tr '\n' ' ')
    fail "${built_missing[0]} is no program of the Windows build (no target makes build/windows/bin/${built_missing[0]}.exe) nor one of Wine's; the build's programs (tests aside): ${programs% }"
  fi
fi

# Each companion's readiness: its own --ready, else the default for its name.
for i in "${!companion_names[@]}"; do
  [ "${companion_ready_set[$i]}" -eq 1 ] && continue
  case "${companion_names[$i]}" in
    lumora-foreground) companion_ready[i]='LumoraHostService ServiceWorkerEffectsThread starts.' ;;
    dmft-sim) companion_ready[i]='dmft-sim: connected to the service' ;;
    game-sim) companion_ready[i]='game-sim: process ' ;;
  esac
done

trap 'wine_stop' EXIT
trap 'exit 129' HUP
trap 'exit 143' TERM
# The server, the processes of the boot and the companions go into process groups of their
# own (job control on while they start), so that a Ctrl-C typed at the terminal reaches the
# program only: the server would end at once on it, and every Wine process with it.
# The server sets the terminal's modes for a console program that reads its input there
# (lumora-foreground does); from a background group that is stopped by SIGTTOU, and every
# Wine process with it, unless the server ignores the signal (as it does under tmux, whose
# panes start with SIGTTOU and SIGTTIN ignored), so it is started ignoring both.
trap '' TTOU TTIN
set -m
wine_start "$prefix" run-windows || fail "the Wine session for $prefix could not start (see above); a run that was killed may have left its wineserver behind: WINEPREFIX=$prefix $WINE_SERVER -k ends it"
set +m
trap - TTOU TTIN
export WINEPREFIX

# The framework stand-in where gearbox.dll's loader looks for it (Wine's configuration
# manager lists no device, so never in an InstallDir).
nexa_dir="$WINEPREFIX/drive_c/windows/system32/Norvane/NEXA"
if [ "$install_standins" -eq 1 ] && [ -f "$tree/standins/nexacore.dll" ] &&
  ! cmp -s "$tree/standins/nexacore.dll" "$nexa_dir/nexacore.dll"; then
  if [ -f "$nexa_dir/nexacore.dll" ]; then done_what=updated; else done_what=installed; fi
  if ! { mkdir -p "$nexa_dir" && cp "$tree/standins/nexacore.dll" "$nexa_dir/"; }; then
    fail "cannot copy build/windows/standins/nexacore.dll into $nexa_dir (see above): gearbox.dll would find no framework there"
  fi
  say "$done_what the framework stand-in build/windows/standins/nexacore.dll as C:\\windows\\system32\\Norvane\\NEXA\\nexacore.dll in this prefix, where gearbox.dll looks for it"
fi

# Faults left set in the stand-ins' registry state by earlier runs.
faults=$(awk '
  function hex(h,   i, n) { n = 0; h = tolower(h)
    for (i = 1; i <= length(h); i++) n = n * 16 + index("0123456789abcdef", substr(h, i, 1)) - 1
    return n }
  /^\[/ { key = $0; sub(/^\[[Ss][Oo][Ff][Tt][Ww][Aa][Rr][Ee]\\\\/, "", key); sub(/\].*$/, "", key); gsub(/\\\\/, "\\", key)
          in_faults = tolower(key) ~ /^(nexastandin|koexpvimastandin|framewatchstandin)\\faults/; next }
  in_faults && /^"/ && $0 !~ /=dword:00000000$/ {
    v = $0; gsub(/"/, "", v)
    if (v ~ /=dword:/) { split(v, p, "=dword:"); v = p[1] "=" hex(p[2]) }
    out = out " " key ": " v ";" }
  END { sub(/;$/, "", out); print out }' "$WINEPREFIX/system.reg" 2>/dev/null)
if [ -n "${faults// /}" ]; then
  say "faults are set in the stand-ins' state in this prefix (from earlier runs):$faults; delete a stand-in's faults with scripts/run-windows.sh reg delete 'HKLM\\SOFTWARE\\NexaStandin\\Faults' /f (or KoExpVimaStandin, FramewatchStandin)"
fi

# An installed LumoraSvc (lumorahost -install) starts with the prefix at every boot.
# It is then the effects host of the prefix: lumora-foreground finds it and ends with 183.
svc_state=
if grep -qi '^\[System\\\\CurrentControlSet\\\\Services\\\\LumoraSvc\]' "$WINEPREFIX/system.reg" 2>/dev/null; then
  svc_state=$("$WINE_LOADER" sc query LumoraSvc </dev/null 2>/dev/null {WINE_LOCK_FD}>&- | tr -d '\r' |
    awk '/STATE/ { print $4 }')
  case "$svc_state" in
    RUNNING | START_PENDING)
      say "LumoraSvc is installed in this prefix (lumorahost -install was run here) and started with it ($svc_state), as it will at every run until it is removed. It is the prefix's effects host: dmft-sim and lumora-ctl talk to it, and lumora-foreground finds it running and ends with 183 (ERROR_ALREADY_EXISTS). To remove it: scripts/run-windows.sh lumorahost -remove"
      ;;
    *)
      say "LumoraSvc is installed in this prefix (lumorahost -install was run here) and is ${svc_state:-in no state sc query can say} after the boot; while it runs, lumora-foreground ends with 183 (ERROR_ALREADY_EXISTS). To remove it: scripts/run-windows.sh lumorahost -remove"
      ;;
  esac
fi
# Why lumora-foreground ended with 183.
already_running_hint() {
  case "$svc_state" in
    RUNNING | START_PENDING | STOP_PENDING)
      echo "another instance of the effects host runs in this prefix: LumoraSvc, said above (scripts/run-windows.sh lumorahost -remove removes it)" ;;
    *)
      echo "another instance of the effects host runs in this prefix (a second lumora-foreground of this run, or LumoraSvc: scripts/run-windows.sh sc query LumoraSvc says)" ;;
  esac
}

# Companions: each started with a pipe for its standard input that this script holds open,
# its output in its log, and waited for until it is ready.
companion_pids=() companion_fds=() companion_logs=()
work=$(mktemp -d) || fail "cannot create a temporary folder"
cleanup_companions() {
  local fd
  for fd in "${companion_fds[@]}"; do
    [ -n "$fd" ] && exec {fd}>&-
  done
  companion_fds=()
  rm -rf "$work"
}
trap 'cleanup_companions; wine_stop' EXIT
# Runs a command with every companion's input pipe and the prefix's lock closed.
run_closed() {
  local fd
  for fd in "${companion_fds[@]}"; do
    exec {fd}>&-
  done
  exec {WINE_LOCK_FD}>&-
  exec "$@"
}
if [ ${#companion_names[@]} -gt 0 ]; then
  mkdir -p "$logs" || fail "cannot create $logs for the companions' output"
fi
for i in "${!companion_names[@]}"; do
  name=${companion_names[$i]}
  log="$logs/$name.log"
  n=2
  for earlier in "${companion_logs[@]}"; do
    [ "$earlier" = "$log" ] && log="$logs/$name-$n.log" && n=$((n + 1))
  done
  companion_logs+=("$log")
  : >"$log" || fail "cannot write $log"
  mkfifo "$work/input-$i" || fail "cannot create a pipe in $work"
  exec {fd}<>"$work/input-$i"
  companion_fds+=("$fd")
  read -ra args <<<"${companion_args[$i]}"
  set -m
  (run_closed "$WINE_LOADER" "${companion_paths[$i]}" "${args[@]}" <"$work/input-$i" >"$log" 2>&1) &
  pid=$!
  set +m
  companion_pids+=("$pid")
  shown=${log#"$root"/}
  ready=${companion_ready[$i]}
  if [ -z "$ready" ]; then
    say "started $name beside ${main_name} (its output: $shown)"
    continue
  fi
  deadline=$((SECONDS + ready_seconds))
  until grep -qF -- "$ready" "$log"; do
    if ! kill -0 "$pid" 2>/dev/null; then
      grep -qF -- "$ready" "$log" && break
      wait "$pid"
      code=$?
      tr -d '\r' <"$log" | tail -n 20 | sed 's/^/  | /' >&2
      [ "$name" = lumora-foreground ] && [ "$code" -eq 183 ] &&
        say "lumora-foreground ended with 183 (ERROR_ALREADY_EXISTS): $(already_running_hint)"
      fail "the companion $name ended (exit $code) before it was ready: its output, above, never showed '$ready' (all of it is in $shown); ${main_name} was not started"
    fi
    if [ $SECONDS -ge $deadline ]; then
      tr -d '\r' <"$log" | tail -n 20 | sed 's/^/  | /' >&2
      fail "the companion $name was not ready within $ready_seconds s: its output, above, never showed '$ready' (all of it is in $shown); ${main_name} was not started. Give --ready the text it prints once it is ready, or see why it hangs"
    fi
    sleep 0.1
  done
  say "started $name beside ${main_name}; it is ready (its output: $shown)"
done

# The program itself. Wine hands a Ctrl-C typed at the terminal on to it as a console
# event; this script waits for its end.
trap ':' INT
(run_closed "$WINE_LOADER" "$main_path" "${main_command[@]:1}")
status=$?
trap - INT

if [ "$main_name" = lumora-foreground ] && [ "$status" -eq 183 ]; then
  say "lumora-foreground ended with 183 (ERROR_ALREADY_EXISTS): $(already_running_hint)"
fi
if [ "$main_build" -eq 1 ] && [ "$main_name" = gearbox-cli ] && [ "$status" -ne 0 ] &&
  [ ! -f "$nexa_dir/nexacore.dll" ]; then
  say "this prefix has no framework stand-in at C:\\windows\\system32\\Norvane\\NEXA\\nexacore.dll, where gearbox.dll looks for it (left out by --no-standins): run without --no-standins to install it"
fi

# The companions' end: their inputs closed, lumora-foreground given its stop, the rest
# ended with the server.
ended_before=()
for i in "${!companion_names[@]}"; do
  kill -0 "${companion_pids[$i]}" 2>/dev/null || ended_before+=("$i")
done
for fd in "${companion_fds[@]}"; do
  exec {fd}>&-
done
companion_fds=()
deadline=$((SECONDS + stop_seconds))
for i in "${!companion_names[@]}"; do
  case "${companion_names[$i]}" in lumora-foreground | dmft-responder) ;; *) continue ;; esac
  while kill -0 "${companion_pids[$i]}" 2>/dev/null && [ $SECONDS -lt $deadline ]; do
    sleep 0.1
  done
done
ended=()
for i in "${!companion_names[@]}"; do
  kill -0 "${companion_pids[$i]}" 2>/dev/null || ended+=("$i")
done
wine_stop
for i in "${!companion_names[@]}"; do
  wait "${companion_pids[$i]}" 2>/dev/null
  code=$?
  shown=${companion_logs[$i]#"$root"/}
  if [[ " ${ended_before[*]} " == *" $i "* ]]; then
    say "the companion ${companion_names[$i]} ended while ${main_name} ran, exit $code (its output: $shown)"
  elif [[ " ${ended[*]} " == *" $i "* ]]; then
    say "the companion ${companion_names[$i]} ended at the end of its input, exit $code (its output: $shown)"
  else
    say "the companion ${companion_names[$i]} was still running and was ended with the prefix (its output: $shown)"
  fi
done
exit "$status"
