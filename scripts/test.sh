#!/bin/sh
# CI's command (.ci/run calls it). Installs what is missing, then:
#  1. builds everything with warnings as errors and runs every test but those that drive
#     windows offscreen (label "windows"): the logic tests, the fuzz corpus replays, the
#     layer probes and the real program under a window manager (the walk runs here only);
#  2. scripts/test-sanitizers.sh builds everything again under AddressSanitizer and
#     UndefinedBehaviorSanitizer, runs the whole suite there but the walk, and fuzzes the
#     readers briefly.
# So every test runs at least once, the slow window tests once instead of twice; any
# failure fails the command. ccache (installed with the rest) is shared by every clone.
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
# Each stage ends with a line "ci stage: NAME N s" (seconds since the previous one).
. "$here/stage-times.sh"
"$here/install-deps.sh"
stage_done "install deps"
# Paths in the cache are taken relative to the tree, so a fresh clone anywhere reuses
# earlier compiles of the same sources.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
ZVK_WERROR=ON "$here/build.sh"
stage_done "plain build"
cd "$root/build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" --timeout 300 --label-exclude '^windows$'
stage_done "plain tests"
"$here/test-sanitizers.sh"
stage_total
