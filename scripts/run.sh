#!/usr/bin/env bash
# Builds the program (only the program and its libraries, not the tests) and starts it; arguments
# go to the program. Needs no root: the program keeps its shop in the build's own folder (or
# --home DIR).
#
# The program is built in build-run/ without debug information, which makes it a third of the
# full build's work; test.sh builds everything with it in build/. A shop kept by an earlier
# run.sh in build/app stays where it is and is used.
set -euo pipefail
cd "$(dirname "$0")/.."
export BUILD_DIR="${BUILD_DIR:-build-run}"
BUILD_TYPE="${BUILD_TYPE:-Release}" TARGET=mulan ./scripts/build.sh "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG"
home=()
if [ "$BUILD_DIR" = build-run ] && [ -f build/app/mulan.ini ]; then
  given=no
  for a in "$@"; do case "$a" in --home|--home=*) given=yes ;; esac; done
  if [ "$given" = no ]; then home=(--home build/app); fi
fi
exec "$BUILD_DIR/app/mulan" "${home[@]}" "$@"
