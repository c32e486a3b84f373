#!/usr/bin/env bash
# Set up, build what the package holds (no tests), and make the Debian package
# build-package/vlet_VERSION_ARCH.deb.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
folder=${VLET_PACKAGE_DIR:-$root/build-package}
build_tree "$folder" all -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release
(cd "$folder" && cpack -G DEB)
ls "$folder"/vlet_*.deb
