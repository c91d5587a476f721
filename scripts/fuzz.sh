#!/bin/sh
# Fuzzes the readers of outside input with libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer (clang): scripts/fuzz.sh SECONDS [TARGET...]
#
# Every target of tests/fuzz (all of them when none is named) first replays its seed
# corpus tests/fuzz/corpus/TARGET, then is fuzzed from it with a fixed seed for its depth
# (tests/fuzz/depth.txt), SECONDS at most (scripts/fuzz-one.sh); several run at once. One
# line per target: "TARGET: N executions (depth D), M findings". Exits non-zero when any
# run found a fault; the inputs are kept in BUILD/fuzz-runs/TARGET/ (crash-*, timeout-*,
# oom-*) with the run's log, to be mended and then added to the target's corpus under a
# telling name.
#
# Environment: ZVK_FUZZ_BUILD   build folder (default build-fuzz; configured when missing)
#              ZVK_FUZZ_JOBS    targets fuzzed at once (default: half the cores, at least 1)
#              ZVK_FUZZ_FLAGS   further libFuzzer flags
#              ZVK_FUZZ_RUNS    depth of a target tests/fuzz/depth.txt does not name
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
if [ $# -lt 1 ]; then
  echo "usage: scripts/fuzz.sh SECONDS [TARGET...]" >&2
  exit 2
fi
seconds="$1"
shift
case "$seconds" in
  ''|*[!0-9]*) echo "SECONDS must be a whole number" >&2; exit 2 ;;
esac
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzzing needs clang (Debian: clang)" >&2
  exit 2
fi
build="${ZVK_FUZZ_BUILD:-$root/build-fuzz}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
cores="$(nproc)"
jobs="${ZVK_FUZZ_JOBS:-$(( cores / 2 ))}"
[ "$jobs" -ge 1 ] || jobs=1

if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZVK_FUZZ=ON -DZVK_BUILD_BENCH=OFF >/dev/null
else
  cmake "$build" >/dev/null
fi
if ! grep -q '^ZVK_FUZZ:BOOL=ON' "$build/CMakeCache.txt"; then
  echo "$build is not a fuzzing build (configure it with -DZVK_FUZZ=ON)" >&2
  exit 2
fi
if [ $# -eq 0 ]; then
  set -- $(cat "$build/fuzz_targets.txt")
fi
for t in "$@"; do
  if ! grep -qx "$t" "$build/fuzz_targets.txt"; then
    echo "no fuzz target $t (known: $(tr '\n' ' ' < "$build/fuzz_targets.txt"))" >&2
    exit 2
  fi
done
targets=""
for t in "$@"; do targets="$targets ${t}_fuzz"; done
# shellcheck disable=SC2086
cmake --build "$build" --parallel "$cores" --target $targets >/dev/null

runs="$build/fuzz-runs"
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export ZVK_FUZZ_ONE_BUILD="$build" ZVK_FUZZ_ONE_SECONDS="$seconds"
# At most $jobs targets at once, each run by scripts/fuzz-one.sh.
printf '%s\n' "$@" | xargs -P "$jobs" -n 1 "$here/fuzz-one.sh"

status=0
for t in "$@"; do
  cat "$runs/$t/summary"
  case "$(cat "$runs/$t/summary")" in
    *" 0 findings") ;;
    *) status=1; echo "  inputs and log in $runs/$t/" ;;
  esac
done
exit "$status"
