#!/bin/sh
# Configures and builds ZVK Desktop into build/ (Release with debug info). ZVK_WERROR=ON
# in the environment makes warnings fail the build (scripts/test.sh sets it). Targets
# given as arguments are built alone (scripts/run.sh builds only the program).
set -eu
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZVK_WERROR="${ZVK_WERROR:-OFF}" >/dev/null
if [ "$#" -gt 0 ]; then
  for t in "$@"; do
    cmake --build build --parallel "$(nproc)" --target "$t"
  done
else
  cmake --build build --parallel "$(nproc)"
fi
