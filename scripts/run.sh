#!/bin/sh
# Installs what is missing, builds and starts ZVK Desktop (under Xvfb when there is no display).
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
"$here/install-deps.sh"
"$here/build.sh"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1400x900x24" "$here/../build/src/app/zvk-desktop" "$@"
fi
exec "$here/../build/src/app/zvk-desktop" "$@"
