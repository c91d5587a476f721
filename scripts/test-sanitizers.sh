#!/bin/sh
# The sanitizer part of CI (scripts/test.sh runs it after the plain build and tests):
#  1. builds everything into build-san with AddressSanitizer and UndefinedBehaviorSanitizer
#     (undefined behaviour aborts, float-to-integer overflow included) and runs the whole
#     test suite there, the fuzz corpus replays included, but the real-window walk (label
#     "walk", run by the plain build's tests in scripts/test.sh): any report fails;
#  2. when clang is present, fuzzes every reader of outside input briefly
#     (ZVK_CI_FUZZ_SECONDS each, default 20, as many at once as there are cores).
# With clang the build is a libFuzzer build (-DZVK_FUZZ=ON), so one build serves both.
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
build="$root/build-san"
cores="$(nproc)"
. "$here/stage-times.sh"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"

if command -v clang++ >/dev/null 2>&1; then
  fuzz=1
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZVK_FUZZ=ON -DZVK_BUILD_BENCH=OFF >/dev/null
else
  fuzz=0
  echo "clang not found: sanitizer tests with the default compiler, no fuzzing"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZVK_SANITIZE=ON -DZVK_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$build" --parallel "$cores"
stage_done "sanitizer build"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
(cd "$build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$cores" --timeout 600 \
  --label-exclude '^walk$')
stage_done "sanitizer tests"

if [ "$fuzz" = 1 ]; then
  ZVK_FUZZ_BUILD="$build" ZVK_FUZZ_JOBS="${ZVK_FUZZ_JOBS:-$cores}" \
    "$here/fuzz.sh" "${ZVK_CI_FUZZ_SECONDS:-20}"
  stage_done "fuzzing"
fi
