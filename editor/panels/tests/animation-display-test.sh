#!/usr/bin/env bash
# The Objects panel and the Animation window on a real display (a virtual X
# server, the SDL2 display, Openbox), in the animation demo: both equal
# their headless drawings; the play button starts playback, the stop button
# ends it with "Stopped." and the window then equals the drawing the demo
# made after the stop and a fresh drawing of itself; in the Objects panel a
# row is chosen and moved with Shift + Up; a key is added on frame 3,
# dragged to frame 5 and the drag undone; the time line is scrolled; the
# frame entries clamp what is typed; Loop plays the frame left round after
# round until the stop button ends it. After each change the window equals
# a fresh drawing of itself. A second run shows the gamma window for a
# gamma of 2.2 and compares it with its headless drawing.
# A third run shows the tool bar and the alignment panel, compares them
# with their headless drawings and aligns two rectangles with Align Left.
# The screenshots stay in WORKDIR.
#
# Last, in the editor itself: two rectangles drawn on a new document, and
# the one clicked with the selection tool in the document view has its row
# chosen in the Objects panel, which then equals a fresh drawing of itself.
#
#   animation-display-test.sh WORKDIR ANIMATION-DEMO VELLUMIX
set -uo pipefail
usage="usage: animation-display-test.sh WORKDIR ANIMATION-DEMO VELLUMIX"
work=${1:?$usage}
demo=${2:?$usage}
vellumix=${3:?$usage}
rm -rf "$work" && mkdir -p "$work"
work=$(cd "$work" && pwd)
source "$(dirname "$0")/../../../tools/testing/xvfb-session.sh"
prepare_session animation-display Xvfb xdotool xprop import compare convert identify openbox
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
# Stopped once playback has moved on from the first frame: the current
# frame's entry shows another number.
read -r cx cy < <(point current)
current_entry() { convert "$1" -crop "40x16+$((cx - 20))+$((cy - 8))" +repage "$2"; }
current_entry "$work/animation.png" "$work/current-first.png"
moved_on() {
  import -display "$DISPLAY" -window "$animation" "$work/playing.png" 2>/dev/null &&
    current_entry "$work/playing.png" "$work/current-now.png" &&
    [[ "$(compare -metric AE -alpha off "$work/current-first.png" "$work/current-now.png" null: 2>&1)" != "0" ]]
}
poll 20 moved_on || fail "playback did not move on from the first frame"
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
click_until "$objects" "$rx" "$ry" grep -q '^selected 2$' "$work/demo-output" ||
  fail "clicking the last row did not select it"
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
  xdotool windowfocus --sync "$animation" 2>/dev/null
  xdotool key ctrl+a
  xdotool type "$2"
  xdotool key Return
  poll 20 last_entries "$3" ||
    fail "after typing \"$2\" into \"$1\" the entries read \"${entries#entries }\", not \"$3\""
}

# Keys: on frame 3, Ctrl+K (the editor's "Add Keys To Frame") gives Back's
# first property a key there; that key dragged to frame 5 moves, and Ctrl+Z (Undo)
# puts it back. Each time the window equals the demo's drawing after the
# change and a fresh drawing of itself.
last_keys() {
  keys=$(grep '^keys' "$work/demo-output" | tail -n1)
  [[ "$keys" == "keys$1" ]]
}
has_key_on_3() {
  keys=$(grep '^keys' "$work/demo-output" | tail -n1)
  [[ " ${keys#keys} " == *" 3 "* ]]
}
looks_drawn() {
  poll 20 same_as_drawn "$animation" "$work/keys-drawn.png" ||
    fail "after $1 the Animation window differs from its headless drawing in $(cat "$work/difference") pixels"
  window=$animation
  fresh "$1"
}
enter current 3 "40 3 20"
xdotool key ctrl+k
poll 20 has_key_on_3 || fail "Ctrl+K added no key on frame 3 (keys:${keys#keys})"
added=${keys#keys}
looks_drawn "adding keys"
import -display "$DISPLAY" -window "$animation" "$work/keys-added.png" 2>/dev/null
read -r kx ky < <(point "frame 3")
read -r tx ty < <(point "frame 5")
xdotool mousemove --window "$animation" "$kx" "$ky" mousedown 1 sleep 0.3 \
  mousemove --window "$animation" "$((kx + 8))" "$ky" sleep 0.3 \
  mousemove --window "$animation" "$tx" "$ty" sleep 0.3 mouseup 1
dragged=$(sed 's/ 3\( \|$\)/ 5\1/' <<<"$added")
poll 20 last_keys "$dragged" ||
  fail "after dragging the key the keys are \"${keys#keys}\", not \"$dragged\""
looks_drawn "dragging a key"
import -display "$DISPLAY" -window "$animation" "$work/key-dragged.png" 2>/dev/null
xdotool key ctrl+z
poll 20 last_keys "$added" ||
  fail "after undoing the drag the keys are \"${keys#keys}\", not \"$added\""
looks_drawn "undoing the drag"
import -display "$DISPLAY" -window "$animation" "$work/drag-undone.png" 2>/dev/null

# The time line scrolled by its arrow slider: no cell of the frames shown
# before stays behind; the window equals the demo's drawing after the
# scroll and a fresh drawing of itself.
# The scroller keeps its distance to the window's bottom edge, which the
# key's edit group shown since has moved down.
read -r rx ry < <(point "scroll right")
height_of() { xdotool getwindowgeometry "$1" 2>/dev/null | sed -n 's/.*Geometry: [0-9]*x\([0-9]*\).*/\1/p'; }
first_height=$(identify -format '%h' "$work/animation.png")
ry=$((ry + $(height_of "$animation") - first_height))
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
kill "$app_pid" 2>/dev/null
wait "$app_pid" 2>/dev/null
app_pid=""

# The editor: the rows of its Objects panel sit where the demo's do (the
# same panel), the front-most object first.
read -r _ row0 < <(point "row 0")
read -r _ row1 < <(point "row 1")
"$vellumix" >"$work/editor-output" 2>&1 &
app_pid=$!
poll 60 find_named "New Document" || fail "the editor showed no New Document dialog"
dialog=$found
poll 30 find_named "Vellumix" || fail "the editor showed no tool bar"
toolbar=$found
poll 30 find_named " Objects " || fail "the editor showed no Objects panel"
objects=$found
found_inspector() {
  found=$(xdotool search --onlyvisible --name "Inspector\$" 2>/dev/null | head -n1)
  [[ -n "$found" ]]
}
poll 30 found_inspector || fail "the editor showed no Tool Inspector"
inspector=$found
create_document() {
  xdotool windowactivate --sync "$dialog" 2>/dev/null
  xdotool key --window "$dialog" Return
  poll 10 find_named "Untitled 1 : 1"
}
create_document || create_document || fail "the editor opened no document"
document=$found
# The tool bar's cells are 24 pixels square in two columns from y = 27:
# the rectangle is the left cell of the sixth row; the inspector's title
# tells the chosen tool.
titled() { [[ "$(xdotool getwindowname "$inspector" 2>/dev/null)" == "$1" ]]; }
choose_tool() { click_until "$toolbar" "$1" "$2" titled "$3"; }
choose_tool 12 158 "Rectangle Tool Inspector" || fail "the rectangle tool could not be chosen"
xdotool windowactivate --sync "$document" 2>/dev/null
drag() {
  xdotool mousemove --window "$document" "$1" "$2" mousedown 1 sleep 0.2 \
    mousemove --window "$document" "$((($1 + $3) / 2))" "$((($2 + $4) / 2))" sleep 0.2 \
    mousemove --window "$document" "$3" "$4" sleep 0.2 mouseup 1
}
# The first rectangle (row 1 once the second is drawn), then the second.
drag 44 62 144 98
drag 204 62 304 98
sample() { convert "$1" -format "%[pixel:p{$2,$3}]" info: 2>/dev/null; }
# A pixel of a row's name cell right of any name: the selected row's colour
# differs from the others'.
cell_x=165
# The editor puts the panel at the screen's right edge, partly off it:
# moved into view, all of it can be looked at.
xdotool windowmove --sync "$objects" 900 560 2>/dev/null
two_rows() {
  import -display "$DISPLAY" -window "$objects" "$work/objects-editor.png" 2>/dev/null &&
    [[ "$(sample "$work/objects-editor.png" "$cell_x" "$row0")" != \
      "$(sample "$work/objects-editor.png" "$cell_x" "$row1")" ]]
}
poll 30 two_rows || fail "after drawing two rectangles the Objects panel shows no chosen row"
window=$objects
fresh "drawing two rectangles"
cp "$work/objects-editor.png" "$work/objects-second.png"
selected=$(sample "$work/objects-second.png" "$cell_x" "$row0")
plain=$(sample "$work/objects-second.png" "$cell_x" "$row1")
# The selection tool (the one chosen at start), then a click on the first
# rectangle in the document view: its row (row 1) is chosen.
choose_tool 12 38 "Vector Selection Inspector" ||
  choose_tool 36 38 "Vector Selection Inspector" || fail "the selection tool could not be chosen"
xdotool windowactivate --sync "$document" 2>/dev/null
select_first() {
  xdotool mousemove --window "$document" 94 80 click 1
  import -display "$DISPLAY" -window "$objects" "$work/objects-first.png" 2>/dev/null &&
    [[ "$(sample "$work/objects-first.png" "$cell_x" "$row1")" == "$selected" &&
      "$(sample "$work/objects-first.png" "$cell_x" "$row0")" == "$plain" ]]
}
poll 20 select_first ||
  fail "clicking the first rectangle in the document did not choose its row in the Objects panel"
window=$objects
fresh "selecting in the document"
import -display "$DISPLAY" -window "$objects" "$work/objects-selected.png" 2>/dev/null
echo "animation-display-test: passed"
