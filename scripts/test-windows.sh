#!/usr/bin/env bash
# Set up, cross-build the Windows host with mingw-w64 (the service, its font library DLL and
# every test), and run every test under Wine.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
# The cross compiler, Wine, and GoogleTest's sources to build with that compiler; the Linux
# packages above stay, for utf8proc (the lower-case table is made from it) and the tools.
install_packages g++-mingw-w64-x86-64-posix wine64 googletest
# The installer, the portable zip, the optional signature, and reading resources back.
install_packages nsis zip osslsigncode python3-pefile

folder=${VLET_WINDOWS_BUILD_DIR:-$build-windows}
# A Wine prefix of the build's own, quiet, without the .NET and HTML engines it would offer
# to download.
export WINEPREFIX=$folder/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=/usr/lib/wine/wine64

echo "== Windows build under Wine: every test"
build_tree "$folder" all -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DVLET_WERROR=ON
mkdir -p "$WINEPREFIX"
# One Wine server for the whole run, so that each test program starts in a moment; it ends
# with the run.
wineserver -p 2>/dev/null || true  # a server of this prefix may be running already
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
"$wine" wineboot --init >/dev/null 2>&1
ctest --test-dir "$folder" --output-on-failure -j"$(nproc)"

echo "== the Linux and the Windows service answer alike over the same fonts"
build_tree "$build" vlet
# The Python tests take the version and the ports from what CMake wrote into a build tree.
PYTHONPATH=$build/src/release/python python3 "$root/tests/hosts/compare_hosts.py" "$build/src/service/vlet" \
  "$folder/src/service/vlet.exe" "$wine" "$root/tests/fonts"

echo "== the installer and the portable zip, under Wine as a user meets them"
VLET_WINDOWS_BUILD_DIR=$folder "$root/scripts/package-windows.sh"
# A prefix of the test's own, its services on a loopback of their own, and a mount namespace
# for the read-only folder it starts the service in. Debian's python3, which has pefile.
PYTHONPATH=$folder/src/release/python \
  unshare -n -m bash -c 'ip link set lo up && exec /usr/bin/python3 "$@"' installer-test \
  "$root/tests/windows/installer_test.py" "$folder/windows-packages" "$wine"

echo "== the optional signing step, with a throwaway certificate"
"$root/tests/windows/signing_test.sh" "$folder"
