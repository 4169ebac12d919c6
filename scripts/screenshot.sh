#!/usr/bin/env bash
# Takes a screenshot of each page of the window under a private Xvfb display:
#   scripts/screenshot.sh BUILD_DIR OUT_DIR
# OUT_DIR/page1.png is the one the README shows (docs/screenshot.png): the report
# of a download, the package itself, opened from the Downloads folder of a home that
# exists only for the picture (a tmpfs over /home in a mount namespace of its own,
# so no path of this machine shows). Needs root for that namespace. The window speaks
# the caller's language: LANG=en_US.UTF-8 gives the English pictures.
set -euo pipefail
build=$(cd "$1" && pwd)
out=$(mkdir -p "$2" && cd "$2" && pwd)
work=$(mktemp -d)
(cd "$build" && cpack -G DEB -B "$work" >/dev/null)
deb=$(ls "$work"/jiaoyan_*_amd64.deb)
exec 3< <(Xvfb -displayfd 1 -screen 0 1024x640x24 -nolisten tcp -noreset 2>/dev/null & echo "pid $!")
read -r _ xpid <&3
read -r display <&3
export DISPLAY=":$display" QT_QPA_PLATFORM=xcb
unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR
unshare --mount --propagation private sh -c '
  mount -t tmpfs tmpfs /home && mkdir -p /home/user/Downloads && cp "$1" /home/user/Downloads/ &&
  cd /home/user && HOME=/home/user exec "$2" "Downloads/$(basename "$1")"' sh "$deb" "$build/app/jiaoyan" 2>/dev/null &
app=$!
trap 'kill $app $xpid 2>/dev/null || true; rm -rf "$work"' EXIT
wid=$(timeout 15 xdotool search --sync --name '^(文件校验工具|File Checker) ' | head -1)
eval "$(xdotool getwindowgeometry --shell "$wid")"
shot() { sleep 0.6; import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" "$out/$1"; }
click() { xdotool mousemove --sync $((X + $1)) $((Y + $2)) click 1; }
sleep 1 # the report of a package of a few MB is there at once
shot page1.png
click 30 18; xdotool key Right; shot page2.png
click 30 42; xdotool key Right; shot page3.png
click 30 18; xdotool key Right; xdotool key Right; shot page4.png
