# Configures and builds a preset's tree while holding that tree's lock, so that two
# commands (make test, make demo, ...) never run CMake or ninja in one tree at once.
# Sourced by the scripts that build.
#   with_build_lock WHO DIR COMMAND...: runs COMMAND holding the lock of the tree DIR,
#     saying on standard error when it has to wait for another holder
#   build_preset WHO PRESET [BUILD_ARGS...]: configures PRESET quietly (its log shown when
#     it fails) and builds it, in its tree build/PRESET, under that tree's lock

with_build_lock() {
  local who=$1 dir=$2 lock_fd status
  shift 2
  mkdir -p "$dir" || { echo "$who: cannot create $dir" >&2; return 1; }
  exec {lock_fd}>"$dir/lumora-build.lock" || { echo "$who: cannot open the lock of $dir" >&2; return 1; }
  if ! flock -n "$lock_fd"; then
    echo "$who: waiting for another build of $dir to finish" >&2
    if ! flock "$lock_fd"; then
      echo "$who: cannot lock $dir" >&2
      exec {lock_fd}>&-
      return 1
    fi
  fi
  "$@"
  status=$?
  exec {lock_fd}>&-
  return $status
}

configure_and_build() {
  local who=$1 preset=$2 log
  shift 2
  log=$(mktemp) || { echo "$who: cannot create a temporary file" >&2; return 1; }
  if ! cmake --preset "$preset" >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    echo "$who: configuring the $preset preset failed" >&2
    return 1
  fi
  rm -f "$log"
  cmake --build --preset "$preset" "$@" || { echo "$who: building the $preset preset failed" >&2; return 1; }
}

build_preset() {
  with_build_lock "$1" "build/$2" configure_and_build "$@"
}
