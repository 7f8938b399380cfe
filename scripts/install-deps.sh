#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Tarvok need, when missing.
# With --fuzz also clang and its libFuzzer and sanitizer runtimes, for scripts/fuzz.sh.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ninja-build ccache
  qt6-base-dev qt6-base-private-dev libqt6opengl6-dev libgl-dev libgl1-mesa-dev libglu1-mesa-dev libgl1-mesa-dri
  zlib1g-dev libmp3lame-dev libgtest-dev libboost-math-dev
  xvfb xauth fonts-liberation fonts-dejavu-core
  weston qt6-wayland
  imagemagick
  librsvg2-bin desktop-file-utils appstream dpkg-dev file
  libqt6sql6-sqlite libqt6sql6-psql postgresql
  qt6-charts-dev qt6-svg-dev chromium
  e2fsprogs mount
)
if [ "${1:-}" = "--fuzz" ]; then
  packages+=(clang libclang-rt-14-dev llvm-14)
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
