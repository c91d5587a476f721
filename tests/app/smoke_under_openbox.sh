#!/bin/sh
# Runs inside an X server made by xvfb-run: starts openbox, then the program given as $1
# (with $ZVK_HOME as its folder), waits for its main window to be mapped and prints what
# the window system sees of it as key=value lines; then ends both, by the ids it started.
set -u
prog="$1"
openbox >/dev/null 2>&1 &
wm=$!
"$prog" >"$ZVK_HOME/program.log" 2>&1 &
pid=$!
wid=""
i=0
# Up to 60 s for a loaded machine; the loop ends as soon as the window is viewable.
while [ $i -lt 300 ]; do
  wid=$(xwininfo -root -tree 2>/dev/null | grep '(Beta) Tarvo' | awk '{print $1}' | head -n1)
  if [ -n "$wid" ] && xwininfo -id "$wid" 2>/dev/null | grep -q IsViewable \
     && xprop -id "$wid" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '='; then
    break
  fi
  wid=""
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
  i=$((i + 1))
done
if [ -n "$wid" ]; then
  xwininfo -id "$wid" | awk -F: '/Absolute upper-left X/ {gsub(/ /,"",$2); print "client_x=" $2}
                                 /Absolute upper-left Y/ {gsub(/ /,"",$2); print "client_y=" $2}'
  # left, right, top, bottom
  xprop -id "$wid" _NET_FRAME_EXTENTS | sed 's/.*= *//; s/ //g' | awk -F, '{print "frame_left=" $1; print "frame_top=" $3}'
  if xprop -id "$wid" _NET_WM_ICON 2>/dev/null | head -c 200 | grep -aq 'Icon ('; then
    echo "icon=1"
  else
    echo "icon=0"
  fi
  xwininfo -root | awk -F: '/Width/ {gsub(/ /,"",$2); print "screen_w=" $2} /Height/ {gsub(/ /,"",$2); print "screen_h=" $2}'
  echo "found=1"
else
  echo "found=0"
fi
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
exit 0
