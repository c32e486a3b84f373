#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks and defines build_tree, which configures and
# builds one build folder. Sourced by run.sh and test.sh; safe to run again.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VLET_BUILD_DIR:-$root/build}

# What building the service and its command-line client needs (GoogleTest too: the build
# folder defines the tests unless BUILD_TESTING is off).
packages=(build-essential cmake pkg-config git python3 libboost-dev libssl-dev libfreetype-dev
  libutf8proc-dev nlohmann-json3-dev libgtest-dev libgmock-dev)
# What only the tests need, installed by test.sh: fontTools for the test fonts, valgrind, fonts
# for the lists, systemd to verify the user unit, Node.js for the JavaScript client's tests,
# Chromium with its driver and Selenium for the demo page's test in a headless browser.
test_packages=(python3-fonttools valgrind fonts-dejavu-core systemd nodejs chromium
  chromium-driver python3-selenium)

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
  "${sudo_cmd[@]}" apt-get update -qq -o DPkg::Lock::Timeout=600
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq -o DPkg::Lock::Timeout=600 "${missing[@]}" >/dev/null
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
