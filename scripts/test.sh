#!/bin/sh
# Installs what is missing, builds with warnings as errors and runs every test (windows
# offscreen).
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
"$here/install-deps.sh"
ZVK_WERROR=ON "$here/build.sh"
cd "$here/../build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" --timeout 300
