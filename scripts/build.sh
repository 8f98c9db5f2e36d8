#!/usr/bin/env bash
# Configures and builds into build/ (or $BUILD_DIR): everything, or only TARGET and what it needs
# (TARGET=mulan builds the program without the tests).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
extra=()
# A compiler cache, where one is installed, makes rebuilds in a second checkout quick.
if command -v ccache >/dev/null; then extra+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" "${extra[@]}" "$@" >/dev/null
targets=()
if [ -n "${TARGET:-}" ]; then targets=(--target "$TARGET"); fi
cmake --build "$build" -j "${JOBS:-2}" "${targets[@]}"
