#!/bin/sh
# One target's fuzzing run for scripts/fuzz.sh (which sets ZVK_FUZZ_ONE_BUILD and
# ZVK_FUZZ_ONE_SECONDS): scripts/fuzz-one.sh TARGET. Fork mode goes on past a finding, so
# one run reports every fault it meets; the summary line goes to BUILD/fuzz-runs/TARGET/.
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
t="$1"
build="$ZVK_FUZZ_ONE_BUILD"
dir="$build/fuzz-runs/$t"
rm -rf "$dir"
mkdir -p "$dir/corpus"
# shellcheck disable=SC2086
"$build/tests/fuzz/${t}_fuzz" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
  -max_total_time="$ZVK_FUZZ_ONE_SECONDS" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$dir/" ${ZVK_FUZZ_FLAGS:-} \
  "$dir/corpus" "$root/tests/fuzz/corpus/$t" >"$dir/log" 2>&1 || true
execs="$(grep -o '^#[0-9]*' "$dir/log" | tail -n 1 | tr -d '#')"
findings="$(find "$dir" -maxdepth 1 \( -name 'crash-*' -o -name 'timeout-*' -o -name 'oom-*' -o -name 'leak-*' \) | wc -l)"
echo "$t: ${execs:-0} executions, $findings findings" >"$dir/summary"
