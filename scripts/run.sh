#!/usr/bin/env bash
# Builds and starts the program; arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
exec "${BUILD_DIR:-build}/app/mulan" "$@"
