#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, when missing.
set -euo pipefail
pkgs=(
  cmake make g++ pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n
  libfbclient2 firebird-dev firebird3.0-server-core firebird3.0-utils
  libsimpleini-dev
  libarchive-dev unar
  qt6-serialport-dev
  qt6-multimedia-dev
  libsane-dev libsane1
  libavahi-client-dev
  libreoffice-dev libreoffice-calc libreoffice-l10n-ru
  clang-format
  xvfb xauth x11-utils xdotool
  poppler-utils fonts-liberation
)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
SUDO=
[ "$(id -u)" -eq 0 ] || SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
