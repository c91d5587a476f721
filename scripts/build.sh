#!/bin/sh
# Configures and builds ZVK Desktop into build/ (Release with debug info). ZVK_WERROR=ON
# in the environment makes warnings fail the build (scripts/test.sh sets it).
set -eu
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZVK_WERROR="${ZVK_WERROR:-OFF}" >/dev/null
cmake --build build --parallel "$(nproc)"
