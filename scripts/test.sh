#!/bin/sh
# Installs what is missing, builds with warnings as errors and runs every test (windows
# offscreen), then runs them all again under the sanitizers and fuzzes the readers briefly
# (scripts/test-sanitizers.sh).
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
"$here/install-deps.sh"
ZVK_WERROR=ON "$here/build.sh"
cd "$here/../build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" --timeout 300
"$here/test-sanitizers.sh"
