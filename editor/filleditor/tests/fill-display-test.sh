#!/usr/bin/env bash
# The fill editor on a real display (a virtual X server, the SDL2 display),
# in the panels demo's "Fill Editor" window: it equals its headless drawing;
# the kind selector switches kinds; a composer knob is dragged; "Split here"
# is chosen from the composer's menu; the preview is Control-dragged onto
# the gradient catalog, which gains a row. After each change the window
# equals a fresh drawing of it. The screenshots stay in WORKDIR.
#
#   fill-display-test.sh WORKDIR PANELS-DEMO
set -uo pipefail
work=${1:?usage: fill-display-test.sh WORKDIR PANELS-DEMO}
demo=${2:?usage: fill-display-test.sh WORKDIR PANELS-DEMO}
rm -rf "$work" && mkdir -p "$work"
work=$(cd "$work" && pwd)
source "$(dirname "$0")/../../../tools/testing/xvfb-session.sh"
prepare_session fill-display Xvfb xdotool xwininfo xprop import compare openbox
XVFB_SCREEN=1280x1024x24 start_xvfb fill-display "$work"
# Drags between places of a window go through the window manager's display.
openbox >"$work/wm.log" 2>&1 &
wm_pid=$!
trap 'kill "$wm_pid" 2>/dev/null; stop_xvfb_session' EXIT
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
poll 30 wm_ready || fail "Openbox did not start"

mkdir -p "$work/runtime" "$work/home" && chmod 700 "$work/runtime"
export VANDORAL_DISPLAY=sdl VANDORAL_ROOT="$work/root" HOME="$work/home" \
  XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" \
  XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"

"$demo" --fill --fill-png "$work/fill-drawn.png" >"$work/demo-output" 2>&1 &
app_pid=$!
poll 30 grep -q '^ready' "$work/demo-output" || fail "the demo did not start"
poll 20 find_named "Fill Editor" || fail "no Fill Editor window"
window=$found
poll 20 same_as_drawn "$window" "$work/fill-drawn.png" ||
  fail "the fill editor differs from its headless drawing in $(cat "$work/difference") pixels"
import -display "$DISPLAY" -window "$window" "$work/fill-start.png" 2>/dev/null

point() { sed -n "s/^$1 //p" "$work/demo-output" | head -1; }
changes() { grep -c '^fill changed' "$work/demo-output"; }
read -r cx cy < <(point composer)
read -r px py < <(point "gradient preview")
read -r lx ly < <(point "gradient catalog")
xdotool mousemove --window "$window" 20 20
xdotool windowfocus --sync "$window" 2>/dev/null

# The colour kind, then back to the gradient.
# A switch of kinds reports no change of the fill: the window shows it.
differs_from() {
  import -display "$DISPLAY" -window "$window" "$work/now.png" 2>/dev/null &&
    [[ "$(compare -metric AE -alpha off "$1" "$work/now.png" null: 2>&1)" != "0" ]]
}
read -r kx ky < <(point "fill kind 1")
xdotool mousemove --window "$window" "$kx" "$ky" click 1
poll 10 differs_from "$work/fill-start.png" || fail "the colour kind shows the same window"
fresh "choosing the colour kind"
import -display "$DISPLAY" -window "$window" "$work/fill-colour.png" 2>/dev/null
difference=$(compare -metric AE -alpha off "$work/fill-start.png" "$work/fill-colour.png" null: 2>&1)
[[ "$difference" != "0" ]] || fail "the colour kind shows the same window"
read -r kx ky < <(point "fill kind 2")
xdotool mousemove --window "$window" "$kx" "$ky" click 1
poll 10 differs_from "$work/fill-colour.png" || fail "the gradient kind shows the same window"
fresh "choosing the gradient kind"

# The middle knob of the one segment, dragged to the right.
before=$(changes)
xdotool mousemove --window "$window" $((cx + 100)) $((cy + 8)) mousedown 1
for step in 2 4 6 8 10 12 14 16 18 20; do
  xdotool mousemove --window "$window" $((cx + 100 + step)) $((cy + 8))
done
xdotool mouseup 1
poll 10 bash -c "(( \$(grep -c '^fill changed' '$work/demo-output') > $before ))" ||
  fail "dragging the middle knob changed no fill"
fresh "dragging a knob"

# "Split here" from the composer's menu: Recenter, Operation > Split here.
xdotool mousemove --window "$window" $((cx + 55)) $((cy + 50)) click 3
poll_clock 10 menus_shown 1 || fail "a right click on the composer opened no menu"
xdotool key Down Down Right
poll_clock 10 menus_shown 2 || fail "the composer's menu opened no Operation menu"
xdotool key Return
poll 10 grep -q '^fill changed kind 2 segments 2' "$work/demo-output" ||
  fail "Split here made no second segment"
fresh "splitting the gradient"
import -display "$DISPLAY" -window "$window" "$work/fill-split.png" 2>/dev/null

# The preview, Control-dragged onto the catalog.
catalog="$work/root/boot/home/config/settings/Vandoral/Vellumix/gradients"
size_before=$(stat -c %s "$catalog" 2>/dev/null || echo 0)
xdotool keydown ctrl
xdotool mousemove --window "$window" "$px" "$py"
xdotool mousedown 1
for step in 1 2 3 4 5 6 7 8; do
  xdotool mousemove --window "$window" "$px" $((py + step * (ly - py) / 8))
done
poll 10 find_named Drag || fail "Control-dragging the preview started no drag"
import -display "$DISPLAY" -window root "$work/dragging.png" 2>/dev/null
xdotool mouseup 1
xdotool keyup ctrl
poll 10 bash -c "[[ \$(stat -c %s '$catalog' 2>/dev/null || echo 0) -gt $size_before ]]" ||
  fail "the drop on the catalog added no gradient"
fresh "dropping on the catalog"
import -display "$DISPLAY" -window "$window" "$work/fill-catalog.png" 2>/dev/null
difference=$(compare -metric AE -alpha off "$work/fill-split.png" "$work/fill-catalog.png" null: 2>&1)
[[ "$difference" != "0" ]] || fail "the catalog shows no new row"
echo "fill-display-test: passed"
