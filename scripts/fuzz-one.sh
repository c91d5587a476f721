#!/bin/sh
# One target's fuzzing run for scripts/fuzz.sh (which sets ZVK_FUZZ_ONE_BUILD and
# ZVK_FUZZ_ONE_SECONDS): scripts/fuzz-one.sh TARGET. First every input of the target's seed
# corpus runs once: a fault there is one the code has now. Then the target is fuzzed from
# its seeds with a fixed seed for its depth (executions: tests/fuzz/depth.txt, else
# ZVK_FUZZ_RUNS, default 30000), ZVK_FUZZ_ONE_SECONDS at most: the same code meets the same
# inputs on every machine, so a finding comes with a change of the code, not with luck.
# The summary line goes to BUILD/fuzz-runs/TARGET/.
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
t="$1"
build="$ZVK_FUZZ_ONE_BUILD"
dir="$build/fuzz-runs/$t"
exe="$build/tests/fuzz/${t}_fuzz"
seeds="$root/tests/fuzz/corpus/$t"
rm -rf "$dir"
mkdir -p "$dir/corpus"
# Qt's hashes are seeded at random in every process: fixed, so that runs repeat.
export QT_HASH_SEED=0
count_findings() {
  find "$dir" -maxdepth 1 \( -name 'crash-*' -o -name 'timeout-*' -o -name 'oom-*' -o -name 'leak-*' \) | wc -l
}
"$exe" -runs=0 -timeout=20 -rss_limit_mb=2048 -artifact_prefix="$dir/" "$seeds" >"$dir/replay.log" 2>&1 || true
findings="$(count_findings)"
if [ "$findings" -gt 0 ]; then
  echo "$t: seed corpus replay failed, $findings findings" >"$dir/summary"
  exit 0
fi
runs="$(awk -v t="$t" '$1 == t { print $2 }' "$root/tests/fuzz/depth.txt" 2>/dev/null || true)"
runs="${runs:-${ZVK_FUZZ_RUNS:-30000}}"
# shellcheck disable=SC2086
"$exe" -seed=1 -reload=0 -runs="$runs" -max_total_time="$ZVK_FUZZ_ONE_SECONDS" -timeout=20 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$dir/" ${ZVK_FUZZ_FLAGS:-} \
  "$dir/corpus" "$seeds" >"$dir/log" 2>&1 || true
execs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -n 1)"
findings="$(count_findings)"
depth="depth $runs"
[ "${execs:-0}" -ge "$runs" ] || depth="depth $runs not reached in ${ZVK_FUZZ_ONE_SECONDS} s"
echo "$t: ${execs:-0} executions ($depth), $findings findings" >"$dir/summary"
