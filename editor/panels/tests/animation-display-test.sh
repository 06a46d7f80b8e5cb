#!/usr/bin/env bash
# The Objects panel and the Animation window on a real display (a virtual X
# server, the SDL2 display, Openbox), in the animation demo: both equal
# their headless drawings; the play button starts playback, the stop button
# ends it with "Stopped." and the window then equals the drawing the demo
# made after the stop and a fresh drawing of itself; in the Objects panel a
# row is chosen and moved with Shift + Up; a key is added on frame 20,
# dragged to frame 25 and the drag undone; the time line is scrolled; the
# frame entries clamp what is typed; Loop plays the frame left round after
# round until the stop button ends it. After each change the window equals
# a fresh drawing of itself. A second run shows the gamma window for a
# gamma of 2.2 and compares it with its headless drawing.
# A third run shows the tool bar and the alignment panel, compares them
# with their headless drawings and aligns two rectangles with Align Left.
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
  --stopped-png "$work/stopped-drawn.png" --keys-png "$work/keys-drawn.png" \
  --scrolled-png "$work/scrolled-drawn.png" >"$work/demo-output" 2>&1 &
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

# Keys: on frame 20, Ctrl+K (the editor's "Add Keys To Frame") gives Back's
# opacity a key there; that key dragged to frame 25 moves, and Ctrl+Z (Undo)
# puts it back. Each time the window equals the demo's drawing after the
# change and a fresh drawing of itself.
last_keys() {
  keys=$(grep '^keys' "$work/demo-output" | tail -n1)
  [[ "$keys" == "keys $1" ]]
}
keys_shown() {
  poll 20 last_keys "$1" ||
    fail "after $2 the keys of Back's opacity are \"${keys#keys}\", not \" $1\""
  poll 20 same_as_drawn "$animation" "$work/keys-drawn.png" ||
    fail "after $2 the Animation window differs from its headless drawing in $(cat "$work/difference") pixels"
  window=$animation
  fresh "$2"
}
enter current 20 "40 20 20"
xdotool key ctrl+k
keys_shown "1 20 40" "adding keys"
import -display "$DISPLAY" -window "$animation" "$work/keys-added.png" 2>/dev/null
read -r kx ky < <(point "frame 20")
read -r tx ty < <(point "frame 25")
xdotool mousemove --window "$animation" "$kx" "$ky" mousedown 1 sleep 0.3 \
  mousemove --window "$animation" "$((kx + 8))" "$ky" sleep 0.3 \
  mousemove --window "$animation" "$tx" "$ty" sleep 0.3 mouseup 1
keys_shown "1 25 40" "dragging a key"
import -display "$DISPLAY" -window "$animation" "$work/key-dragged.png" 2>/dev/null
xdotool key ctrl+z
keys_shown "1 20 40" "undoing the drag"
import -display "$DISPLAY" -window "$animation" "$work/drag-undone.png" 2>/dev/null

# The time line scrolled by its arrow slider: no cell of the frames shown
# before stays behind; the window equals the demo's drawing after the
# scroll and a fresh drawing of itself.
read -r rx ry < <(point "scroll right")
scrolled_by() {
  scrolled=$(grep '^scrolled' "$work/demo-output" | tail -n1)
  [[ -n "$scrolled" && "${scrolled#scrolled }" -ge "$1" ]]
}
for step in 1 2 3; do
  xdotool mousemove --window "$animation" "$rx" "$ry" click 1
  poll 20 scrolled_by "$step" || fail "the scroller's arrow did not scroll the time line"
done
poll 20 same_as_drawn "$animation" "$work/scrolled-drawn.png" ||
  fail "the scrolled Animation window differs from its headless drawing in $(cat "$work/difference") pixels"
window=$animation
fresh "scrolling the time line"
import -display "$DISPLAY" -window "$animation" "$work/scrolled.png" 2>/dev/null
difference=$(compare -metric AE -alpha off "$work/drag-undone.png" "$work/scrolled.png" null: 2>&1)
[[ "$difference" != "0" ]] || fail "scrolling left the time line unchanged"

enter current abc "40 1 20"
enter duration 12.7 "40 1 12"
enter total 0 "1 1 12"
window=$animation
fresh "typing into the entries"
import -display "$DISPLAY" -window "$animation" "$work/entries.png" 2>/dev/null

# Loop: the single frame left plays round after round until the stop
# button ends it with "Stopped."; the window then equals the demo's drawing
# after the stop and a fresh drawing of itself.
count_of() { grep -c "^$1" "$work/demo-output"; }
read -r lx ly < <(point loop)
xdotool mousemove --window "$animation" "$lx" "$ly" click 1
plays=$(count_of playing)
stops=$(count_of stopped)
xdotool mousemove --window "$animation" "$px" "$py" click 1
looped() { (( $(count_of playing) >= plays + 4 )); }
poll 20 looped || fail "with Loop on the play button did not play round after round"
xdotool mousemove --window "$animation" "$sx" "$sy" click 1
stopped_again() { (( $(count_of stopped) > stops )); }
poll 20 stopped_again || fail "the stop button sent nothing while looping"
status=$(grep '^stopped' "$work/demo-output" | tail -n1)
[[ "$status" == "stopped Stopped." ]] ||
  fail "after stopping the loop the status reads \"${status#stopped }\", not \"Stopped.\""
window=$animation
poll 20 same_as_drawn "$animation" "$work/stopped-drawn.png" ||
  fail "the Animation window stopped while looping differs from its headless drawing in $(cat "$work/difference") pixels"
fresh "stopping the loop"
import -display "$DISPLAY" -window "$animation" "$work/loop-stopped.png" 2>/dev/null
xdotool key ctrl+q 2>/dev/null
kill "$app_pid" 2>/dev/null
wait "$app_pid" 2>/dev/null
app_pid=""

# The gamma window for a monitor gamma of 2.2 shows 2.2 on each channel's
# slider and equals its headless drawing.
"$demo" --gamma --gamma-png "$work/gamma-drawn.png" >"$work/gamma-output" 2>&1 &
app_pid=$!
poll 60 grep -q '^ready' "$work/gamma-output" || fail "the demo did not start with --gamma"
poll 20 find_named "Monitor Gamma Adjustment" || fail "no gamma window"
gamma=$found
sliders=$(sed -n 's/^gamma //p' "$work/gamma-output")
[[ "$sliders" == "2.2 2.2 2.2" || "$sliders" == "2.20 2.20 2.20" ]] ||
  fail "the gamma window's sliders read \"$sliders\", not 2.2"
poll 20 same_as_drawn "$gamma" "$work/gamma-drawn.png" ||
  fail "the gamma window differs from its headless drawing in $(cat "$work/difference") pixels"
window=$gamma
fresh "showing the gamma window"
import -display "$DISPLAY" -window "$gamma" "$work/gamma.png" 2>/dev/null
kill "$app_pid" 2>/dev/null
wait "$app_pid" 2>/dev/null
app_pid=""

# The tool bar and the alignment panel equal their headless drawings; with
# "Back" and "Middle" selected, Align Left clicked on screen moves Middle's
# left edge to Back's and leaves Front alone. The panel is then compared
# with its headless drawing again: a real redraw check, since hiding and
# showing a window under this display puts back the pixels it kept.
"$demo" --align --toolbar-png "$work/toolbar-drawn.png" \
  --align-png "$work/alignment-drawn.png" >"$work/align-output" 2>&1 &
app_pid=$!
poll 60 grep -q '^ready' "$work/align-output" || fail "the demo did not start with --align"
poll 20 find_named "Alignment" || fail "no Alignment panel"
alignment=$found
point_in() { sed -n "s/^$1 //p" "$work/align-output" | head -1; }
[[ "$(point_in lefts)" == "20 70 120" ]] ||
  fail "the rectangles' left edges are \"$(point_in lefts)\" before aligning"
poll 20 same_as_drawn "$alignment" "$work/alignment-drawn.png" ||
  fail "the Alignment panel differs from its headless drawing in $(cat "$work/difference") pixels"
import -display "$DISPLAY" -window "$alignment" "$work/alignment.png" 2>/dev/null
# The tool bar has no title: it is the demo's window that equals its drawing.
find_toolbar() {
  local candidate
  for candidate in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
    same_as_drawn "$candidate" "$work/toolbar-drawn.png" && toolbar=$candidate && return 0
  done
  return 1
}
poll 20 find_toolbar || fail "no window of the demo equals the tool bar's headless drawing"
import -display "$DISPLAY" -window "$toolbar" "$work/toolbar.png" 2>/dev/null
read -r ax ay < <(point_in "align left")
xdotool mousemove --window "$alignment" "$ax" "$ay" click 1
poll 20 grep -q '^aligned' "$work/align-output" || fail "Align Left sent nothing"
[[ "$(point_in aligned)" == "20 20 120" ]] ||
  fail "after Align Left the left edges are \"$(point_in aligned)\", not \"20 20 120\""
xdotool mousemove 640 1000
poll 20 same_as_drawn "$alignment" "$work/alignment-drawn.png" ||
  fail "after Align Left the Alignment panel differs from its headless drawing in $(cat "$work/difference") pixels"
echo "animation-display-test: passed"
