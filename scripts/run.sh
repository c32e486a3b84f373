#!/usr/bin/env bash
# Set up, build, and start vlet in the foreground from the current directory
# (its lock file and key file live there).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
exec "$build/src/service/vlet"
