# shellcheck shell=bash
# A quiet build for the commands that are not about the build (make demo, make soak,
# make fuzz): one line while it builds, everything CMake and ninja print kept in a log file,
# and, when the build fails, what failed in words, the failing part of that log and its path.
# Sourced after scripts/build_tree.sh (whose lock it takes).
#   build_logged WHO PRESET DIR LOG [BUILD_ARGS...]: configures PRESET into the tree DIR
#     (cmake --preset PRESET -B DIR) and builds it (cmake --build DIR BUILD_ARGS...), under
#     DIR's lock, writing both steps' output to LOG. Prints "WHO: building DIR ... done in
#     N s (its output is in LOG)" on one line; returns non-zero when a step fails.
#   build_log_failing_part LOG: the part of a build log that says why it failed.

build_logged() {
  local who=$1 preset=$2 dir=$3 log=$4
  mkdir -p "$(dirname "$log")" || { echo "$who: cannot create the folder of the build log $log" >&2; return 1; }
  with_build_lock "$who" "$dir" build_logged_locked "$@"
}

build_logged_locked() {
  local who=$1 preset=$2 dir=$3 log=$4 start=$SECONDS what arg in_targets=0 targets=()
  shift 4
  # The targets asked for, named: "build/native (contact-sheet)", "build/windows
  # (lumorahost, KoExpVima and 8 more)".
  for arg in "$@"; do
    case $arg in
      --target | -t) in_targets=1 ;;
      -*) in_targets=0 ;;
      *) [ $in_targets -eq 1 ] && targets+=("$arg") ;;
    esac
  done
  what=$dir
  case ${#targets[@]} in
    0) ;;
    1) what+=" (${targets[0]})" ;;
    2) what+=" (${targets[0]} and ${targets[1]})" ;;
    *) what+=" (${targets[0]}, ${targets[1]} and $((${#targets[@]} - 2)) more)" ;;
  esac
  printf '%s: building %s ... ' "$who" "$what"
  if ! cmake --preset "$preset" -B "$dir" >"$log" 2>&1; then
    echo "FAILED"
    {
      echo "$who: configuring $dir (cmake --preset $preset -B $dir) failed; what CMake said:"
      build_log_failing_part "$log" | sed 's/^/  /'
      echo "$who: the whole output is in $log; correct what CMake names above and run the command again"
    } >&2
    return 1
  fi
  if ! cmake --build "$dir" "$@" >>"$log" 2>&1; then
    echo "FAILED"
    {
      echo "$who: building $what failed; the failing part of the build:"
      build_log_failing_part "$log" | sed 's/^/  /'
      echo "$who: the whole output is in $log; correct the error above and run the command again"
    } >&2
    return 1
  fi
  echo "done in $((SECONDS - start)) s (its output is in $log)"
}

build_log_failing_part() {
  local log=$1 limit=60 part
  # ninja: each failed step from its "FAILED:" line (the command line after it left out, it is
  # in the log) to the next step or ninja's own last words.
  part=$(awk '
    /^FAILED: / { failing = 1; print; skip = 1; next }
    failing && skip { skip = 0; next }
    failing && (/^\[[0-9]+\/[0-9]+\] / || /^ninja: build stopped/) { failing = 0 }
    failing { print }' "$log")
  # CMake: from its first error to the end of what it said.
  [ -n "$part" ] || part=$(sed -n '/CMake Error/,$p' "$log")
  [ -n "$part" ] || part=$(grep -E '^ninja: (error|fatal)|[Ee]rror' "$log")
  [ -n "$part" ] || part=$(tail -n 20 "$log")
  local lines
  lines=$(printf '%s\n' "$part" | wc -l)
  printf '%s\n' "$part" | head -n "$limit"
  [ "$lines" -gt "$limit" ] && echo "... ($((lines - limit)) more lines of it in $log)"
  return 0
}
