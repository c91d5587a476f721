#!/bin/sh
# Installs what is missing, builds and starts ZVK Desktop (under Xvfb when there is no display).
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
"$here/install-deps.sh"
# Only the program: the tests, fuzz targets and benchmarks are built by scripts/test.sh.
"$here/build.sh" zvk-desktop
# The program run from its build folder reads the shipped defaults of the source tree.
export ZVK_DATA_DIR="${ZVK_DATA_DIR:-$here/../data}"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1400x900x24" "$here/../build/src/app/zvk-desktop" "$@"
fi
exec "$here/../build/src/app/zvk-desktop" "$@"
