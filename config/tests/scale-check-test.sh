#!/usr/bin/env bash
# Check of a high-density screen: TessalineConfig runs on the SDL2 display of
# a virtual X server twice, at scale 1 on a 1600 x 1000 screen and with
# VANDORAL_SCALE=2 on a 3200 x 2000 screen. Its window at scale 2 is twice as
# wide and high as at scale 1, and its picture is the scale-1 picture
# enlarged, but for the text, which is drawn at the larger size: at most a
# small part of the pixels differ. The screenshots are kept in WORKDIR
# (scale-1.png, scale-2.png, scale-1-enlarged.png). Waits are bounded polls,
# never fixed sleeps. Exits 77 (skipped) only when Xvfb cannot start.
set -uo pipefail

program=${1:?usage: scale-check-test.sh TESSALINECONFIG WORKDIR}
work=${2:?usage: scale-check-test.sh TESSALINECONFIG WORKDIR}
rm -rf "$work" && mkdir -p "$work/root"

source "$(dirname "$0")/../../tools/testing/xvfb-session.sh"
prepare_session "scale check" Xvfb xdotool xwininfo import convert compare

export VANDORAL_ROOT="$work/root"
unset GDK_SCALE VANDORAL_SCALE
bus=$(mktemp -d /tmp/scale-check-bus.XXXXXX) || fail "no folder for the bus"
export VANDORAL_BUS_DIR="$bus"
trap 'stop_xvfb_session; rm -rf "$bus"' EXIT

# Runs the program at scale $2 on a screen of $3 pixels and keeps the size
# of its window in width_$1 and height_$1, its picture in WORKDIR/scale-$1.png.
measure() {
  local name=$1 scale=$2 screen=$3
  XVFB_SCREEN="${screen}x24" start_xvfb "scale check" "$work"
  VANDORAL_DISPLAY=sdl VANDORAL_SCALE=$scale "$program" >"$work/program-$name.log" 2>&1 &
  app_pid=$!
  poll 120 find_named "Tessaline Config" || fail "no TessalineConfig window at scale $scale"
  window=$found
  rm -f "$work/settle.png"
  poll 60 settled || fail "the window kept changing at scale $scale"
  cp "$work/settle.png" "$work/scale-$name.png"
  local geometry
  geometry=$(xwininfo -id "$window") || fail "no size for the window at scale $scale"
  printf -v "width_$name" '%s' "$(awk '/Width:/ {print $2}' <<<"$geometry")"
  printf -v "height_$name" '%s' "$(awk '/Height:/ {print $2}' <<<"$geometry")"
  stop_xvfb_session
  app_pid=""
  xvfb_pid=""
}

measure 1 1 1600x1000
measure 2 2 3200x2000
echo "scale check: ${width_1}x${height_1} at scale 1, ${width_2}x${height_2} at scale 2"
((width_2 == 2 * width_1 && height_2 == 2 * height_1)) ||
  fail "the window is ${width_2}x${height_2} at scale 2, not twice ${width_1}x${height_1}"

convert "$work/scale-1.png" -scale 200% "$work/scale-1-enlarged.png" || fail "no enlarged picture"
different=$(compare -metric AE -alpha off "$work/scale-2.png" "$work/scale-1-enlarged.png" null: 2>&1)
total=$((width_2 * height_2))
echo "scale check: $different of $total pixels differ from the enlarged scale-1 picture"
[[ "$different" =~ ^[0-9]+$ ]] || fail "no comparison of the pictures: $different"
((different * 100 < total * 8)) ||
  fail "$different of $total pixels differ from the enlarged scale-1 picture"
