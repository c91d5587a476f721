#!/bin/sh
# Installs what building, running and testing ZVK Desktop needs on Debian 12.
# Only packages that are missing are installed; needs root (or sudo) when one is.
set -eu
PKGS="cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools qt6-serialport-dev
 libgl-dev libgtest-dev libgeographiclib-dev geographiclib-tools hamradio-files
 xvfb xauth python3 curl
 libcurl4-openssl-dev
 libzip-dev
 python3-pyftpdlib
 unzip
 python3-aiosmtpd
 poppler-utils
 openssl
 unrtf
 libliquid-dev libfftw3-dev qt6-multimedia-dev minimodem sox
 qt6-translations-l10n qt6-svg-dev openbox x11-utils xdotool
 clang llvm lld socat
 libhamlib-utils ccache
 pulseaudio pulseaudio-utils"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq || true
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing
