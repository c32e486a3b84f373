#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks and defines build_tree, which configures and
# builds one build folder. Sourced by run.sh and test.sh; safe to run again.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VLET_BUILD_DIR:-$root/build}

# nodejs runs the JavaScript client's tests; chromium, its driver and python3-selenium the demo
# page's test in a headless browser.
packages=(build-essential cmake pkg-config git libboost-dev libssl-dev libfreetype-dev
  libutf8proc-dev libgtest-dev libgmock-dev python3 python3-fonttools valgrind
  fonts-dejavu-core nodejs chromium chromium-driver python3-selenium)

# install_packages NAME...: installs those of the Debian packages that are missing.
install_packages() {
  local -a missing=()
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  echo "installing: ${missing[*]}"
  local -a sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
}
install_packages "${packages[@]}"

# build_tree FOLDER "TARGET..." [CMAKE OPTION...]: configures FOLDER with the options and
# builds the targets named in the second argument there ("all" for everything).
build_tree() {
  local folder=$1
  local -a targets
  read -r -a targets <<<"$2"
  shift 2
  cmake -S "$root" -B "$folder" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$folder" -j"$(nproc)" --target "${targets[@]}"
}
