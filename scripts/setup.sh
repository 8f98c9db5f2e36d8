#!/usr/bin/env bash
# Installs what the program and its tests need from Debian's packages.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends \
  build-essential cmake ninja-build pkg-config \
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql libqt6serialport6-dev \
  libxlsxwriter-dev libminizip-dev libicu-dev libsodium-dev \
  libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev \
  qt6-charts-dev libqt6opengl6-dev qt6-translations-l10n fonts-noto-cjk xdg-utils
