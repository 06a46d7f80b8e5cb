#!/usr/bin/env bash
# The Objects panel and the Animation window on a real display (a virtual X
# server, the SDL2 display, Openbox), in the animation demo: both equal
# their headless drawings; the play button starts playback, the stop button
# ends it with "Stopped." and the window then equals the drawing the demo
# made after the stop and a fresh drawing of itself; in the Objects panel a
# row is chosen and moved with Shift + Up; the frame entries clamp what is
# typed. After each change the window equals a fresh drawing of itself.
# The screenshots stay in WORKDIR.
#
#   animation-display-test.sh WORKDIR ANIMATION-DEMO
set -uo pipefail
work=${1:?usage: animation-display-test.sh WORKDIR ANIMATION-DEMO}
demo=${2:?usage: animation-display-test.sh WORKDIR ANIMATION-DEMO}
rm -rf "$work" && mkdir -p "$work"
work=$(cd "$work" && pwd)
source "$(dirname "$0")/../../../tools/testing/xvfb-session.sh"
prepare_session animation-display Xvfb xdotool xprop import compare convert openbox
XVFB_SCREEN=1280x1024x24 start_xvfb animation-display "$work"
start_openbox

mkdir -p "$work/runtime" "$work/home" && chmod 700 "$work/runtime"
export VANDORAL_DISPLAY=sdl VANDORAL_ROOT="$work/root" HOME="$work/home" \
  XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" \
  XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"

"$demo" --objects-png "$work/objects-drawn.png" \
  --animation-png "$work/animation-drawn.png" \
  --stopped-png "$work/stopped-drawn.png" >"$work/demo-output" 2>&1 &
app_pid=$!
poll 60 grep -q '^ready' "$work/demo-output" || fail "the demo did not start"
poll 20 find_named " Objects " || fail "no Objects panel"
objects=$found
poll 20 find_named " Animation " || fail "no Animation window"
animation=$found
poll 20 same_as_drawn "$objects" "$work/objects-drawn.png" ||
  fail "the Objects panel differs from its headless drawing in $(cat "$work/difference") pixels"
poll 20 same_as_drawn "$animation" "$work/animation-drawn.png" ||
  fail "the Animation window differs from its headless drawing in $(cat "$work/difference") pixels"
import -display "$DISPLAY" -window "$objects" "$work/objects.png" 2>/dev/null
import -display "$DISPLAY" -window "$animation" "$work/animation.png" 2>/dev/null

point() { sed -n "s/^$1 //p" "$work/demo-output" | head -1; }
read -r px py < <(point play)
read -r sx sy < <(point stop)

# Play: 40 frames of a fifth of a second each, stopped while it plays.
xdotool mousemove --window "$animation" "$px" "$py" click 1
poll 20 grep -q '^playing' "$work/demo-output" || fail "the play button sent nothing"
grep -q '^playing yes' "$work/demo-output" || fail "the play button did not start playback"
sleep 1
import -display "$DISPLAY" -window "$animation" "$work/playing.png" 2>/dev/null
xdotool mousemove --window "$animation" "$sx" "$sy" click 1
poll 20 grep -q '^stopped' "$work/demo-output" || fail "the stop button sent nothing"
[[ "$(point stopped)" == "Stopped." ]] ||
  fail "after the stop the status reads \"$(point stopped)\", not \"Stopped.\""
window=$animation
poll 20 same_as_drawn "$animation" "$work/stopped-drawn.png" ||
  fail "the stopped Animation window differs from its headless drawing in $(cat "$work/difference") pixels"
fresh "stopping"
import -display "$DISPLAY" -window "$animation" "$work/stopped.png" 2>/dev/null
difference=$(compare -metric AE -alpha off "$work/animation.png" "$work/stopped.png" null: 2>&1)
[[ "$difference" != "0" ]] || fail "the stopped window shows the first frame unchanged"
# The stop button is dimmed again as it was before playing, with no pixel
# left of its picture drawn while it played.
button() { convert "$1" -crop "18x18+$((sx - 8))+$((sy - 8))" +repage "$2"; }
button "$work/animation.png" "$work/stop-before.png"
button "$work/stopped.png" "$work/stop-after.png"
difference=$(compare -metric AE -alpha off "$work/stop-before.png" "$work/stop-after.png" null: 2>&1)
[[ "$difference" == "0" ]] ||
  fail "the stop button differs from its dimmed look by $difference pixels after the stop"

# The Objects panel: the rows list the front-most rectangle first; the last
# row ("Back") chosen and moved one step to the front with Shift + Up.
read -r rx ry < <(point "row 2")
xdotool mousemove --window "$objects" "$rx" "$ry" click 1
poll 20 grep -q '^selected 2$' "$work/demo-output" || fail "clicking the last row did not select it"
xdotool key shift+Up
poll 20 grep -q '^rows' "$work/demo-output" || fail "Shift + Up sent nothing"
[[ "$(point rows)" == "Front Back Middle" ]] ||
  fail "after Shift + Up the rows are \"$(point rows)\", not \"Front Back Middle\""
window=$objects
fresh "moving a row"
import -display "$DISPLAY" -window "$objects" "$work/objects-moved.png" 2>/dev/null

# The frame entries clamp what is typed: "abc" as the current frame goes to
# frame 1, a duration of 12.7 shows as 12, a total of 0 becomes 1.
# (The entries tell the window of each key typed; the last report counts.)
last_entries() {
  entries=$(grep '^entries' "$work/demo-output" | tail -n1)
  [[ "$entries" == "entries $1" ]]
}
enter() {
  local x y
  read -r x y < <(point "$1")
  xdotool mousemove --window "$animation" "$x" "$y" click --repeat 2 1
  sleep 0.3
  xdotool key ctrl+a
  xdotool type "$2"
  xdotool key Return
  poll 20 last_entries "$3" ||
    fail "after typing \"$2\" into \"$1\" the entries read \"${entries#entries }\", not \"$3\""
}
enter current abc "40 1 20"
enter duration 12.7 "40 1 12"
enter total 0 "1 1 12"
window=$animation
fresh "typing into the entries"
import -display "$DISPLAY" -window "$animation" "$work/entries.png" 2>/dev/null
echo "animation-display-test: passed"
