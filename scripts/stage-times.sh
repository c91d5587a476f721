# Sourced by the CI scripts: stage_done NAME prints "ci stage: NAME N s", the seconds since
# the previous stage ended (or since the first script started); stage_total prints the sum.
# The start time is passed on to scripts started from here through ZVK_CI_START/ZVK_CI_LAST.
: "${ZVK_CI_START:=$(date +%s)}"
: "${ZVK_CI_LAST:=$ZVK_CI_START}"
export ZVK_CI_START ZVK_CI_LAST
stage_done() {
  now="$(date +%s)"
  echo "ci stage: $1 $((now - ZVK_CI_LAST)) s"
  ZVK_CI_LAST="$now"
}
stage_total() {
  echo "ci stage: total $(($(date +%s) - ZVK_CI_START)) s"
}
