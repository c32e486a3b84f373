#!/usr/bin/env bash
# Cross-builds vlet's Windows programs and makes, in FOLDER/windows-packages, the per-user
# installer vlet-setup-VERSION.exe (with Debian's nsis) and the portable zip
# vlet-VERSION-windows-x64.zip of the same program files. With VLET_CODESIGN_CERT and
# VLET_CODESIGN_KEY set, the programs, the installer and its uninstaller are signed
# (packaging/windows/sign.sh); without them they are not, and SmartScreen warns about the
# installer. FOLDER is the Windows build folder ($VLET_WINDOWS_BUILD_DIR, else build-windows);
# VLET_WINDOWS_PACKAGES_DIR puts the packages elsewhere.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
install_packages g++-mingw-w64-x86-64-posix nsis zip osslsigncode

folder=${VLET_WINDOWS_BUILD_DIR:-$build-windows}
version=$(sed -n 's/^project(vlet VERSION \([0-9.]*\) .*/\1/p' "$root/CMakeLists.txt")
build_tree "$folder" "vlet vletfont vlet-client" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DVLET_WERROR=ON

out=${VLET_WINDOWS_PACKAGES_DIR:-$folder/windows-packages}
stage=$out/vlet
rm -rf "$out"
mkdir -p "$out"
cmake --install "$folder" --prefix "$stage" --strip >/dev/null
sign=$root/packaging/windows/sign.sh
"$sign" "$stage"/*.exe "$stage"/*.dll

setup=$out/vlet-setup-$version.exe
nsis_options=(-V2 -DVERSION="$version" -DSTAGE="$stage" -DICON="$folder/packaging/windows/vlet.ico"
  -DOUTFILE="$setup")
if [ -n "${VLET_CODESIGN_CERT:-}" ] && [ -n "${VLET_CODESIGN_KEY:-}" ]; then
  nsis_options+=(-DSIGN_COMMAND="$sign")
else
  echo "not signed: VLET_CODESIGN_CERT and VLET_CODESIGN_KEY are unset"
fi
makensis "${nsis_options[@]}" "$root/packaging/windows/vlet.nsi"
"$sign" "$setup"

(cd "$out" && zip -q -r -X "vlet-$version-windows-x64.zip" vlet)
ls "$setup" "$out/vlet-$version-windows-x64.zip"
