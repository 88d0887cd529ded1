#!/usr/bin/env bash
# Installs every Debian package needed to build, run and test the project.
# Safe to run again: it does nothing (and says nothing) when all is present.
set -euo pipefail

packages=(
  # toolchain
  build-essential g++ cmake ninja-build pkg-config git python3 mold
  # run-time and build-time libraries
  libgtk-3-dev libgtkmm-3.0-dev libsoup-3.0-dev libsqlite3-dev sqlite3 zlib1g-dev
  nlohmann-json3-dev libssl-dev libicu-dev libcairo2-dev libpango1.0-dev
  libxlsxwriter-dev libqrencode-dev librsvg2-dev libgdk-pixbuf-2.0-dev
  libglib2.0-dev libcups2-dev glib-networking libfontconfig-dev libarchive-dev
  # remaking the bundled assets (scripts/fonts/build_icon_font.py, the logo's PNG)
  python3-fonttools python3-brotli librsvg2-bin
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev python3-websockets zbar-tools
  poppler-utils python3-openpyxl
  # a launched program's wall clock stopped for its screenshots
  faketime
  # a private CUPS scheduler for the printing plug-in test
  cups-daemon cups-client
  xvfb xauth openbox x11-utils xdotool dbus-x11 at-spi2-core libatspi2.0-dev libxtst-dev libxdamage-dev
  # fonts and icons so screens render under a bare X server
  fonts-dejavu-core adwaita-icon-theme shared-mime-info
  # Chinese and Japanese text (the language list, stored names) and emoji
  fonts-noto-cjk fonts-noto-color-emoji
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
