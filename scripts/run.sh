#!/usr/bin/env bash
# Set up, build the service alone, and start it in the foreground from the current directory
# (its lock file and key file live there).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
build_tree "$build" vlet
exec "$build/src/service/vlet"
