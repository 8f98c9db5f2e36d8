#!/usr/bin/env bash
# Builds the Debian package with CPack from a finished build and checks it: exactly the expected
# files, the dependencies Qt needs at run time, a valid desktop entry in Chinese, icons of the
# sizes their folders name. Usage: package_test.sh BUILD_DIR VERSION
set -euo pipefail
build="$1"
version="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAILED: cpack"
  exit 1
fi
deb="$(ls "$work"/out/mulan_"$version"_*.deb)"
echo "package: $(basename "$deb")"

# The file list, exactly: nothing from the build (tests, static libraries) leaks in.
sizes=(16 24 32 48 64 128 256)
expected=(./usr/bin/mulan ./usr/share/applications/mulan.desktop
  ./usr/share/icons/hicolor/scalable/apps/mulan.svg ./usr/share/mulan/translations/qtbase_zh_CN.qm)
for s in "${sizes[@]}"; do expected+=("./usr/share/icons/hicolor/${s}x${s}/apps/mulan.png"); done
actual="$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort)"
wanted="$(printf '%s\n' "${expected[@]}" | sort)"
if [ "$actual" != "$wanted" ]; then
  fail "file list"
  diff <(echo "$wanted") <(echo "$actual") || true
fi

# Control fields: the version, and the libraries and plug-ins the program loads.
[ "$(dpkg-deb -f "$deb" Package)" = mulan ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version"
depends="$(dpkg-deb -f "$deb" Depends)"
for dep in libqt6widgets6 libqt6sql6 libqt6sql6-sqlite libqt6svg6 qt6-qpa-plugins libsodium23 libxlsxwriter fonts-noto-cjk postgresql-client; do
  [[ "$depends" == *"$dep"* ]] || fail "Depends lacks $dep: $depends"
done

# The description reads as written: no list separators where the build file's pieces join.
description="$(dpkg-deb -f "$deb" Description)"
[[ "$description" != *" ;"* ]] || fail "Description has a stray ';': $description"
[[ "$description" == *"Member cards, deposits"* ]] || fail "Description lacks its text: $description"

dpkg-deb -x "$deb" "$work/root"
desktop="$work/root/usr/share/applications/mulan.desktop"
if ! desktop-file-validate "$desktop"; then fail "desktop-file-validate"; fi
grep -qx 'Name=沐岚美容会员管理系统' "$desktop" || fail "Chinese Name"
grep -qx 'Name\[zh_CN\]=沐岚美容会员管理系统' "$desktop" || fail "Name[zh_CN]"
grep -q '^Comment\[zh_CN\]=.*会员' "$desktop" || fail "Chinese Comment"
grep -qx 'Categories=Office;' "$desktop" || fail "Category Office"
grep -qx 'Exec=mulan' "$desktop" || fail "Exec"
grep -qx 'Icon=mulan' "$desktop" || fail "Icon"
[ -x "$work/root/usr/bin/mulan" ] || fail "executable"

# Each PNG is as large as its folder says (width and height from the PNG header).
for s in "${sizes[@]}"; do
  png="$work/root/usr/share/icons/hicolor/${s}x${s}/apps/mulan.png"
  read -r w1 w2 w3 w4 h1 h2 h3 h4 < <(od -An -tu1 -j16 -N8 "$png")
  w=$(((w1 << 24) | (w2 << 16) | (w3 << 8) | w4))
  h=$(((h1 << 24) | (h2 << 16) | (h3 << 8) | h4))
  [ "$w" = "$s" ] && [ "$h" = "$s" ] || fail "icon ${s}x${s} is ${w}x${h}"
done

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "package checks passed"
