#!/bin/sh
# Runs a command inside an X server made by xvfb-run with openbox as its window manager:
# starts openbox, waits until it manages the screen, runs the command and ends openbox by
# the id it started. Exits with the command's status.
set -u
openbox >/dev/null 2>&1 &
wm=$!
wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
i=0
# Up to 60 s on a loaded machine; the loop ends as soon as openbox announces itself.
while [ $i -lt 600 ] && ! wm_up; do
  sleep 0.1
  i=$((i + 1))
done
if ! wm_up; then
  echo "openbox did not take display $DISPLAY within 60 s" >&2
  kill "$wm" 2>/dev/null
  exit 1
fi
"$@"
rc=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
exit $rc
