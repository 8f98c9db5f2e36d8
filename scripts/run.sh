#!/usr/bin/env bash
# Builds and starts the program; arguments go to the program. Needs no root: the program keeps
# its shop in the build's own folder (or --home DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
exec "${BUILD_DIR:-build}/app/mulan" "$@"
