#!/usr/bin/env bash
# The panel kit's windows on a real display (a virtual X server, the SDL2
# display): Vellumix starts with the New Document dialog, whose Create
# (Enter) opens the first template's document; the tool bar starts at the
# left, snaps when dragged and keeps its place; the demo's pencil panel and
# canvas size window equal their headless drawings and follow their
# gadgets. The screenshots stay in WORKDIR.
#
#   panels-display-test.sh WORKDIR VELLUMIX PANELS-DEMO
set -uo pipefail
work=${1:?usage: panels-display-test.sh WORKDIR VELLUMIX PANELS-DEMO}
vellumix=${2:?usage: panels-display-test.sh WORKDIR VELLUMIX PANELS-DEMO}
demo=${3:?usage: panels-display-test.sh WORKDIR VELLUMIX PANELS-DEMO}
rm -rf "$work" && mkdir -p "$work"
work=$(cd "$work" && pwd)
source "$(dirname "$0")/../../../tools/testing/xvfb-session.sh"
prepare_session panels-display Xvfb xdotool xwininfo import compare
XVFB_SCREEN=1280x1024x24 start_xvfb panels-display "$work"

mkdir -p "$work/runtime" "$work/home" && chmod 700 "$work/runtime"
export VANDORAL_DISPLAY=sdl VANDORAL_ROOT="$work/root" HOME="$work/home" \
  XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" \
  XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"

# The New Document dialog at start-up; Enter is its Create button.
"$vellumix" >"$work/editor-output" 2>&1 &
app_pid=$!
poll 60 find_named "New Document" || fail "no New Document dialog"
window=$found
fresh "showing the New Document dialog"
import -display "$DISPLAY" -window "$window" "$work/new-document.png" 2>/dev/null
xdotool mousemove --window "$window" 20 20 click 1
xdotool windowfocus --sync "$window" 2>/dev/null
xdotool key Return
poll 30 find_named "Untitled 1 : 1" || fail "Create opened no document"
xdotool key ctrl+q
poll 30 bash -c "! kill -0 $app_pid 2>/dev/null" || fail "Vellumix did not quit"
wait "$app_pid" 2>/dev/null
app_pid=""

# The tool bar: at the left edge from y = 30, 49 pixels wide (logo and
# two columns of tool buttons); dragged by its strip it snaps to the screen
# edge, and it keeps its place when the editor starts again (unless Shift is
# held while it starts).
toolbar_at() {
  local geometry
  geometry=$(xdotool getwindowgeometry "$toolbar" 2>/dev/null) || return 1
  [[ "$geometry" == *"Position: $1,$2 "* ]]
}
# The New Document dialog is modal: it is answered (Create) before the
# tool bar is used.
start_editor() {
  local dialog
  "$vellumix" >>"$work/editor-output" 2>&1 &
  app_pid=$!
  poll 60 find_named "New Document" || fail "no New Document dialog"
  dialog=$found
  poll 30 find_named "Vellumix" || fail "no tool bar"
  toolbar=$found
  xdotool mousemove --window "$dialog" 20 20 click 1
  xdotool windowfocus --sync "$dialog" 2>/dev/null
  xdotool key Return
  poll 30 find_named "Untitled 1 : 1" || fail "Create opened no document"
}
quit_editor() {
  xdotool key ctrl+q
  poll 30 bash -c "! kill -0 $app_pid 2>/dev/null" || fail "Vellumix did not quit"
  wait "$app_pid" 2>/dev/null
  app_pid=""
}
start_editor
poll 20 toolbar_at 0 30 || fail "the tool bar is not at (0, 30): $(xdotool getwindowgeometry "$toolbar")"
[[ "$(xdotool getwindowgeometry "$toolbar")" == *"Geometry: 49x"* ]] ||
  fail "the tool bar is not 49 pixels wide"
import -display "$DISPLAY" -window "$toolbar" "$work/toolbar.png" 2>/dev/null
# Whether the tool bar is at most at X, at Y.
toolbar_left_of() {
  local geometry
  geometry=$(xdotool getwindowgeometry "$toolbar" 2>/dev/null) || return 1
  [[ "$geometry" =~ Position:\ (-?[0-9]+),$2\  ]] && ((BASH_REMATCH[1] <= $1))
}
# Presses at X Y, moves the pointer four times by DX DY, and lets go once
# the check that follows holds (the tool bar has followed the pointer).
drag_toolbar() {
  local x=$1 y=$2 dx=$3 dy=$4 step
  shift 4
  xdotool mousemove "$x" "$y" mousedown 1
  for step in 1 2 3 4; do xdotool mousemove_relative -- "$dx" "$dy"; done
  poll 10 "$@"
  xdotool mouseup 1
}
drag_toolbar 24 37 120 20 toolbar_at 480 110
poll 10 toolbar_at 480 110 || fail "the dragged tool bar is not at (480, 110): $(xdotool getwindowgeometry "$toolbar")"
drag_toolbar 504 117 -119 0 toolbar_left_of 4 110
poll 10 toolbar_at 0 110 || fail "the tool bar at x = 4 did not snap to the screen edge: $(xdotool getwindowgeometry "$toolbar")"
quit_editor
start_editor
poll 20 toolbar_at 0 110 || fail "the tool bar did not keep its place"
quit_editor
# Shift held while the editor starts puts the panels in their default places.
# (xdotool lets its keys go when it ends: one run holds Shift until the
# file it makes once Shift is down goes.)
held=$work/shift-held
xdotool keydown shift exec --sync bash -c \
  "touch '$held'; while [[ -e '$held' ]]; do sleep 0.1; done" >/dev/null 2>&1 &
shift_pid=$!
poll 10 test -e "$held" || fail "Shift could not be held"
start_editor
poll 20 toolbar_at 0 30 || fail "with Shift held at start the tool bar is not at (0, 30): $(xdotool getwindowgeometry "$toolbar")"
rm -f "$held"
wait "$shift_pid" 2>/dev/null
xdotool keyup shift
quit_editor

# The demo: each window equals its headless drawing.
"$demo" --canvas --png "$work/pencil-drawn.png" --canvas-png "$work/canvas-drawn.png" \
  >"$work/demo-output" 2>&1 &
app_pid=$!
poll 30 grep -q '^ready' "$work/demo-output" || fail "the demo did not start"
poll 20 find_named "Pencil Panel" || fail "no pencil panel window"
window=$found
poll 20 same_as_drawn "$window" "$work/pencil-drawn.png" ||
  fail "the pencil panel differs from its headless drawing in $(cat "$work/difference") pixels"
poll 20 find_named "Canvas" || fail "no canvas window"
canvas=$found
poll 20 same_as_drawn "$canvas" "$work/canvas-drawn.png" ||
  fail "the canvas window differs from its headless drawing in $(cat "$work/difference") pixels"
import -display "$DISPLAY" -window "$canvas" "$work/canvas.png" 2>/dev/null

# Typing a size into the pencil panel re-renders the preview.
read -r sx sy < <(sed -n 's/^size //p' "$work/demo-output")
read -r px py < <(sed -n 's/^preview //p' "$work/demo-output")
import -display "$DISPLAY" -window "$window" "$work/pencil-before.png" 2>/dev/null
xdotool mousemove --window "$window" "$sx" "$sy" click --repeat 2 1
xdotool windowfocus --sync "$window" 2>/dev/null
xdotool key ctrl+a
xdotool type "8"
xdotool key Return
poll 10 grep -q '^preview changed' "$work/demo-output" || fail "the preview did not follow the size"
fresh "typing a size"
import -display "$DISPLAY" -window "$window" "$work/pencil-after.png" 2>/dev/null
difference=$(compare -metric AE -alpha off "$work/pencil-before.png" "$work/pencil-after.png" null: 2>&1)
[[ "$difference" != "0" ]] || fail "the preview shows the same stamp at size 8"
echo "panels-display-test: passed"
