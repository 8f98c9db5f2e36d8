#!/usr/bin/env bash
# Installs what the program, its tests and its package need from Debian's packages. Runs as root
# (a container) or as a user with sudo; when everything is already installed it changes nothing
# and needs neither.
set -euo pipefail

# One block, one group of packages a line.
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6sql6-sqlite libqt6sql6-psql libqt6serialport6-dev
  libxlsxwriter-dev libminizip-dev libicu-dev libsodium-dev
  libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev
  libpq-dev
  qt6-charts-dev libqt6opengl6-dev
  qt6-translations-l10n fonts-noto-cjk xdg-utils
  desktop-file-utils
  fonts-wqy-microhei poppler-utils
  postgresql postgresql-common postgresql-client
)

# Nothing to do when apt would install nothing new (a dry run needs no root); installed packages
# are left at their version.
if plan="$(apt-get -s -q install --no-install-recommends --no-upgrade "${packages[@]}" 2>/dev/null)" &&
  ! grep -qE '^Inst [^ ]+ \(' <<<"$plan"; then
  echo "setup: every package is installed"
  exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null; then
    as_root=(sudo)
  else
    # Name what is missing and the command that installs it.
    missing=()
    for p in "${packages[@]}"; do
      dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    echo "setup: these packages are missing: ${missing[*]}" >&2
    echo "setup: install them as root (this user has no sudo):" >&2
    echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
fi
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends --no-upgrade "${packages[@]}"
