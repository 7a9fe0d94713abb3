#!/usr/bin/env bash
# Installs the Debian packages the builds, tests and demo need, when any is missing.
# Quick when everything is present: one dpkg query per package, no network.
set -u

packages=(
  make cmake ninja-build g++ clang-14 libclang-rt-14-dev clang-format-14 lld-14 llvm-14
  g++-mingw-w64-x86-64-posix wine64
  googletest libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev libyuv-dev
  libopencv-core-dev libopencv-imgproc-dev libopencv-imgcodecs-dev
  tmux gnuplot-nox xvfb git
  wixl msitools osslsigncode openssl
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "deps: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  as_root=(sudo -n)
else
  echo "deps: missing packages (${missing[*]}) and no root or passwordless sudo to install them" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q >/dev/null || { echo "deps: apt-get update failed" >&2; exit 1; }
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null ||
  { echo "deps: apt-get install failed" >&2; exit 1; }
