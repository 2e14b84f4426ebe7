#!/usr/bin/env bash
# Installs what the build, the tests and the demo need on Debian 12, or says how to.
# usage: scripts/deps.sh   (exit 0 when everything is there)
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev libical-dev
  fonts-noto-cjk xvfb xauth openbox xdotool x11-utils weston qt6-wayland
  fcitx5 fcitx5-frontend-qt6 fcitx5-anthy dbus-daemon
  clang libclang-rt-14-dev clang-format
  dpkg-dev file tzdata desktop-file-utils lintian appstream
  locales qt6-translations-l10n python3-icalendar
  xclip python3-pyatspi at-spi2-core dbus-daemon
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "Missing packages. Install them with:"
  echo "  sudo apt-get install ${missing[*]}"
  exit 1
fi
