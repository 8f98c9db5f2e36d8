#!/usr/bin/env bash
# Builds the program (only the program and its libraries, not the tests) and starts it; arguments
# go to the program. Needs no root: the program keeps its shop in the build's own folder (or
# --home DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
TARGET=mulan ./scripts/build.sh
exec "${BUILD_DIR:-build}/app/mulan" "$@"
