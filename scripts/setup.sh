#!/usr/bin/env bash
# Installs what the program, its tests and its package need from Debian's packages. Runs as root
# (a container) or as a user with sudo; when everything is already installed it changes nothing
# and needs neither.
set -euo pipefail

# One block, one group of packages a line.
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6sql6-sqlite libqt6sql6-psql libqt6serialport6-dev
  libxlsxwriter-dev libicu-dev libsodium-dev
  libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev
  qt6-translations-l10n fonts-noto-cjk xdg-utils
  dpkg-dev desktop-file-utils
)

missing=()
for p in "${packages[@]}"; do
  if [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" != "install ok installed" ]; then missing+=("$p"); fi
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: every package is installed"
  exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null; then
    as_root=(sudo)
  else
    echo "setup: installing ${missing[*]} needs root; run this script as root or install sudo" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
