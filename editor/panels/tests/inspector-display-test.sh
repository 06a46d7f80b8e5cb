#!/usr/bin/env bash
# The Tool Inspector on a real display (a virtual X server, the SDL2 display,
# Openbox): it opens on the selection tool's options; choosing the rectangle
# tool in Vellumix's tool bar titles the inspector "Rectangle Tool Inspector"
# and shows its options with the window's right edge kept at the screen's;
# the ellipse tool then retitles the same window. A rectangle drawn on a new
# document brings its name row and pages, a width change redraws it at
# once, and the Invert filter added from the "Filters" page changes it.
# Levels added above Invert and moved below it swaps the list's rows;
# deleting Invert brings back the unfiltered canvas. With "Live updates" off
# width changes leave the canvas alone until "Apply" redraws it. After each
# change the window equals a fresh drawing of itself. The screenshots stay
# in WORKDIR.
#
#   inspector-display-test.sh WORKDIR VELLUMIX
set -uo pipefail
work=${1:?usage: inspector-display-test.sh WORKDIR VELLUMIX}
vellumix=${2:?usage: inspector-display-test.sh WORKDIR VELLUMIX}
rm -rf "$work" && mkdir -p "$work"
work=$(cd "$work" && pwd)
source "$(dirname "$0")/../../../tools/testing/xvfb-session.sh"
prepare_session inspector-display Xvfb xdotool xprop import compare convert openbox
XVFB_SCREEN=1280x1024x24 start_xvfb inspector-display "$work"
start_openbox

mkdir -p "$work/runtime" "$work/home" && chmod 700 "$work/runtime"
export VANDORAL_DISPLAY=sdl VANDORAL_ROOT="$work/root" HOME="$work/home" \
  XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" \
  XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"

"$vellumix" >"$work/editor-output" 2>&1 &
app_pid=$!
# Start-up ends with the New Document dialog; the tool bar and the
# inspector are shown before it.
poll 60 find_named "New Document" || fail "no New Document dialog"
poll 30 find_named "Vellumix" || fail "no tool bar"
toolbar=$found
found_inspector() {
  found=$(xdotool search --onlyvisible --name "Inspector\$" 2>/dev/null | head -n1)
  [[ -n "$found" ]]
}
poll 30 found_inspector || fail "no Tool Inspector"
inspector=$found
# The Objects panel starts below the inspector, in the same column: the
# inspector, once grown by an object's pages, would reach down over it, and
# whichever of the two floating panels was raised last would hide the
# other's overlapping part. It moves aside.
poll 30 find_named " Objects " || fail "no Objects panel"
xdotool windowmove "$found" 860 760

# The New Document dialog is modal: a document is made from its Create
# button before the tool bar is used.
find_named "New Document" || fail "the New Document dialog is gone"
dialog=$found
create_document() {
  xdotool windowactivate --sync "$dialog" 2>/dev/null
  xdotool key --window "$dialog" Return
  poll 10 find_named "Untitled 1 : 1"
}
create_document || create_document || fail "no document window"
document=$found

# The tool bar's grid has two columns of 24-pixel cells from y = 27 under
# the logo: the rectangle is the left cell of the sixth row, the ellipse
# the one below it.
titled() { [[ "$(xdotool getwindowname "$inspector" 2>/dev/null)" == "$1" ]]; }
poll 10 titled "Vector Selection Inspector" ||
  fail "at start the inspector is titled \"$(xdotool getwindowname "$inspector")\""
choose_tool() {
  click_until "$toolbar" "$1" "$2" titled "$3" && return 0
  fail "the inspector is titled \"$(xdotool getwindowname "$inspector")\", not \"$3\""
}
right_edge_at() {
  local geometry x width
  geometry=$(xdotool getwindowgeometry "$inspector" 2>/dev/null) || return 1
  x=$(sed -n 's/.*Position: \([0-9-]*\),.*/\1/p' <<<"$geometry")
  width=$(sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p' <<<"$geometry")
  [[ -n "$x" && -n "$width" ]] && ((x + width == $1))
}

choose_tool 12 158 "Rectangle Tool Inspector"
poll 20 right_edge_at 1280 ||
  fail "the inspector's right edge is not the screen's: $(xdotool getwindowgeometry "$inspector")"
window=$inspector
fresh "choosing the rectangle tool"
import -display "$DISPLAY" -window "$inspector" "$work/rectangle.png" 2>/dev/null

choose_tool 12 182 "Circle Tool Inspector"
poll 20 right_edge_at 1280 ||
  fail "the inspector's right edge moved: $(xdotool getwindowgeometry "$inspector")"
fresh "choosing the ellipse tool"
import -display "$DISPLAY" -window "$inspector" "$work/ellipse.png" 2>/dev/null

# Back to the rectangle: the same options as before.
choose_tool 12 158 "Rectangle Tool Inspector"
fresh "choosing the rectangle tool again"
poll 20 same_as_drawn "$inspector" "$work/rectangle.png" ||
  fail "the rectangle tool's inspector differs from its first showing in $(cat "$work/difference") pixels"

# A rectangle dragged on the document's canvas: the inspector edits it, grown by the object's name
# row and its "Composite" and "Filters" pages.
height_of() { xdotool getwindowgeometry "$1" 2>/dev/null | sed -n 's/.*Geometry: [0-9]*x\([0-9]*\).*/\1/p'; }
tool_height=$(height_of "$inspector")
xdotool windowactivate --sync "$document" 2>/dev/null
window=$document
settle || fail "the program did not settle with the document window in front"
xdotool mousemove --window "$document" 44 62 mousedown 1 sleep 0.2 \
  mousemove --window "$document" 80 75 sleep 0.2 \
  mousemove --window "$document" 144 98 sleep 0.2 mouseup 1
grown() { local h; h=$(height_of "$inspector"); [[ -n "$h" ]] && ((h > tool_height + 20)); }
poll 30 grown || fail "drawing a rectangle did not bring its pages (height $(height_of "$inspector"), was $tool_height)"
window=$inspector
fresh "drawing a rectangle"
import -display "$DISPLAY" -window "$inspector" "$work/object.png" 2>/dev/null

# Pressing in the width slider and holding it there widens the stroke (the
# slider follows a held button, not a bare click): the canvas shows it at once.
import -display "$DISPLAY" -window "$document" "$work/thin.png" 2>/dev/null
redrawn() { ! same_as_drawn "$document" "$work/thin.png"; }
widen() {
  xdotool mousemove --window "$inspector" 150 190 mousedown 1 sleep 0.3 \
    mousemove --window "$inspector" 152 190 sleep 0.3 mouseup 1
  poll 10 redrawn
}
widen || widen || widen || widen || {
  import -display "$DISPLAY" -window "$inspector" "$work/widen-failed.png" 2>/dev/null
  fail "the width change did not redraw the rectangle (inspector: $(xdotool getwindowname "$inspector" 2>&1))"
}
fresh "changing the width"

# The "Filters" page: Add Filter > Color > Invert (the test add-on beside the
# program) runs the filter on the rectangle, which the canvas shows.
xdotool mousemove --window "$inspector" 155 31 click 1
settled || fail "the program did not settle after turning to the Filters page"
cp "$work/settle.png" "$work/no-filters.png"
import -display "$DISPLAY" -window "$document" "$work/plain.png" 2>/dev/null
inverted() { ! same_as_drawn "$document" "$work/plain.png"; }
changed_from() { ! same_as_drawn "$inspector" "$1"; }
# A try that was lost (a menu that did not open, a click that missed) is
# made again; one whose click reached the menu shows Invert's row in the
# filter list. Only the list tells that: a second Invert added because the
# canvas was slow to show the first would turn the rectangle back.
add_invert() {
  xdotool mousemove --window "$inspector" 98 56 click 1
  poll_clock 10 menus_shown 1 || return 1
  xdotool mousemove --window "$inspector" 50 78
  poll_clock 10 menus_shown 2 || return 1
  xdotool mousemove --window "$inspector" 126 78 click 1
  settled && changed_from "$work/no-filters.png"
}
add_invert || { xdotool key Escape; settle; add_invert; } ||
  fail "Add Filter > Color > Invert did not add a filter (the menus were $(menus_shown 1 && echo "open" || echo "closed"))"
settle || fail "the program did not settle after adding Invert"
inverted || fail "the Invert filter in the list did not change the rectangle"
fresh "adding a filter"
import -display "$DISPLAY" -window "$inspector" "$work/filters.png" 2>/dev/null

# A second filter, Levels (Add Filter > Color, below Invert), goes on top of
# the chain: the list shows it in its first row, selected, above Invert.
add_levels() {
  xdotool mousemove --window "$inspector" 98 56 click 1
  poll_clock 10 menus_shown 1 || return 1
  xdotool mousemove --window "$inspector" 50 78
  poll_clock 10 menus_shown 2 || return 1
  xdotool mousemove --window "$inspector" 126 96 click 1
  poll 10 changed_from "$work/filters.png"
}
add_levels || { xdotool key Escape; add_levels; } ||
  fail "Add Filter > Color > Levels did not change the filter list"
fresh "adding a second filter"
cp "$work/settle.png" "$work/two-filters.png"

# The list's rows are 14 pixels high under its heading; the button to the
# bottom moves the selected Levels below Invert, so the two rows change places.
row() { convert "$1" -crop "147x14+38+$((90 + 14 * $2))" +repage "$3"; }
row "$work/two-filters.png" 0 "$work/levels-row.png"
row "$work/two-filters.png" 1 "$work/invert-row.png"
[[ "$(compare -metric AE -alpha off "$work/levels-row.png" "$work/invert-row.png" null: 2>&1)" != "0" ]] ||
  fail "the filter list shows the same row twice"
swapped() {
  import -display "$DISPLAY" -window "$inspector" "$work/moved.png" 2>/dev/null || return 1
  row "$work/moved.png" 0 "$work/moved-0.png"
  row "$work/moved.png" 1 "$work/moved-1.png"
  [[ "$(compare -metric AE -alpha off "$work/moved-0.png" "$work/invert-row.png" null: 2>&1)" == "0" &&
     "$(compare -metric AE -alpha off "$work/moved-1.png" "$work/levels-row.png" null: 2>&1)" == "0" ]]
}
xdotool mousemove --window "$inspector" 21 149 click 1
poll 10 swapped || fail "the button to the bottom did not move Levels below Invert"
fresh "moving a filter"

# Invert, now in the first row, selected and deleted: Levels at its defaults
# changes nothing, so the canvas is back to its picture before the filters.
xdotool mousemove --window "$inspector" 100 96 click 1
poll 10 changed_from "$work/moved.png" || fail "a click on Invert's row did not select it"
fresh "selecting a filter"
# Invert has no gadget of its own: the list grows into the room Levels'
# gadget took, and the delete button stays at its foot.
xdotool mousemove --window "$inspector" 21 268 click 1
poll 10 same_as_drawn "$document" "$work/plain.png" || {
  import -display "$DISPLAY" -window "$inspector" "$work/delete-failed.png" 2>/dev/null
  fail "deleting Invert left the canvas differing from its unfiltered picture in $(cat "$work/difference") pixels"
}
fresh "deleting a filter"

# "Live updates" off: width changes on the "Stroke" page leave the canvas as
# it was, and "Apply" then redraws it once, with the last width.
bottom() { echo $(($(height_of "$inspector") - 15)); }
cp "$work/settle.png" "$work/live.png"
xdotool mousemove --window "$inspector" 95 "$(bottom)" click 1
poll 10 changed_from "$work/live.png" || fail "\"Live updates\" did not switch off"
fresh "switching live updates off"
xdotool mousemove --window "$inspector" 22 31 click 1
fresh "turning to the Stroke page"
import -display "$DISPLAY" -window "$document" "$work/before-apply.png" 2>/dev/null
set_width() {
  import -display "$DISPLAY" -window "$inspector" "$work/width-before.png" 2>/dev/null
  xdotool mousemove --window "$inspector" "$1" 190 mousedown 1 sleep 0.3 \
    mousemove --window "$inspector" "$(($1 + 2))" 190 sleep 0.3 mouseup 1
  poll 10 changed_from "$work/width-before.png"
}
for x in 120 180 200; do
  set_width "$x" || set_width "$x" || fail "the width slider did not follow a press at $x"
done
fresh "changing the width without live updates"
same_as_drawn "$document" "$work/before-apply.png" ||
  fail "with \"Live updates\" off a width change redrew the canvas ($(cat "$work/difference") pixels)"
applied() { ! same_as_drawn "$document" "$work/before-apply.png"; }
xdotool mousemove --window "$inspector" 42 "$(bottom)" click 1
poll 10 applied || fail "\"Apply\" did not redraw the canvas"
window=$document
fresh "applying"
cp "$work/settle.png" "$work/applied.png"
echo "inspector-display-test: passed"
