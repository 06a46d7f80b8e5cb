#!/usr/bin/env bash
# Vellumix on a real display (a virtual X server, the SDL2 display): picks
# the rectangle tool, drags on the canvas, saves through File > Save As...,
# quits, starts again with the file, and finds the same canvas on screen;
# Select All Area shows marching ants. The screenshots stay in WORKDIR.
#
#   vellumix-draw-display-test.sh WORKDIR VELLUMIX
set -uo pipefail
work=${1:?usage: vellumix-draw-display-test.sh WORKDIR VELLUMIX}
vellumix=${2:?usage: vellumix-draw-display-test.sh WORKDIR VELLUMIX}
rm -rf "$work" && mkdir -p "$work"
work=$(cd "$work" && pwd)
source "$(dirname "$0")/../../../tools/testing/xvfb-session.sh"
prepare_session vellumix-draw Xvfb xdotool xwininfo import compare
XVFB_SCREEN=1280x1024x24 start_xvfb vellumix-draw "$work"

mkdir -p "$work/runtime" "$work/home" && chmod 700 "$work/runtime"
export VANDORAL_DISPLAY=sdl VANDORAL_ROOT="$work/root" HOME="$work/home" \
  XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" \
  XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"

window_geometry() {
  # A window's inside on the screen: X Y WIDTH HEIGHT.
  xwininfo -id "$1" | awk -F: '
    /Absolute upper-left X/ {x=$2} /Absolute upper-left Y/ {y=$2}
    /Width/ {w=$2} /Height/ {h=$2}
    END {print x + 0, y + 0, w + 0, h + 0}'
}

# The canvas: the part of the window below the menu bar and above the
# scroll bar and status row, clear of the right scroll bar.
canvas_shot() {
  local id=$1 out=$2
  read -r x y w h < <(window_geometry "$id")
  import -display "$DISPLAY" -window root -crop "$((w - 40))x$((h - 100))+$((x + 10))+$((y + 40))" \
    +repage "$out" 2>/dev/null
}

# The canvas of window $doc once the program has settled after $1: every
# redraw of what the display took has been handed to the X server.
settle_canvas() {
  settle || fail "the program did not settle after $1"
  canvas_shot "$doc" "$work/canvas-settle.png" || fail "no picture of the canvas after $1"
}

start_editor() {
  "$vellumix" "$@" >>"$work/output" 2>&1 &
  app_pid=$!
}

click() { xdotool mousemove "$1" "$2" click 1; sleep 0.3; }

start_editor
# The New Document dialog comes first: 640 x 480 typed into its width and
# height fields, then its Create button.
poll 60 find_named "New Document" || fail "no New Document dialog"
settle || fail "the program did not settle with the New Document dialog shown"
dialog=$found
xdotool mousemove --window "$dialog" 150 58 click --repeat 2 1
xdotool key ctrl+a
xdotool type "640"
xdotool mousemove --window "$dialog" 150 79 click --repeat 2 1
xdotool key ctrl+a
xdotool type "480"
xdotool key Tab
sleep 0.3
xdotool mousemove --window "$dialog" 342 100 click 1
poll 60 find_named "Untitled 1 : 1" || fail "no document window"
doc=$found
# The tool bar of the panel kit has no title (the display names it after the
# program); the stand-in tool bar is "Tools". One wait looks for either: a
# wait for the one that never comes would take its whole time first.
tool_bar_shown() { find_named "Vellumix" || find_named "Tools"; }
poll 20 tool_bar_shown || fail "no tool bar"
tools=$found
settle_canvas "opening the document"
read -r dx dy dw dh < <(window_geometry "$doc")
canvas_shot "$doc" "$work/blank.png"

# The rectangle tool: in the kit's tool bar the sixth row's left button
# (drag strip 15, logo 11, then rows of 24 pixels); in the stand-in the
# "Rect" button of its first row (the first click only brings the tool bar
# forward).
read -r tx ty tw th < <(window_geometry "$tools")
if [[ "$tw" == 49 ]]; then
  rect_x=$((tx + 12))
  rect_y=$((ty + 15 + 11 + 1 + 5 * 24 + 11))
else
  rect_x=$((tx + tw * 321 / 456))
  rect_y=$((ty + th / 4))
fi
click "$rect_x" "$rect_y"
click "$rect_x" "$rect_y"
# Bring the document window forward on its status row, then drag.
click $((dx + dw / 2)) $((dy + dh - 10))
x0=$((dx + dw / 3)); y0=$((dy + dh / 3))
xdotool mousemove "$x0" "$y0" mousedown 1
sleep 0.2
for i in $(seq 1 10); do
  xdotool mousemove $((x0 + i * 15)) $((y0 + i * 10))
  sleep 0.05
done
xdotool mouseup 1
# Deselect with a click of the selection tool on empty canvas, so that
# the picture shows the rectangle without its knobs.
select_x=$((tx + tw * 34 / 456))
click "$select_x" "$rect_y"
click "$select_x" "$rect_y"
click $((dx + dw / 2)) $((dy + dh - 10))
click $((dx + 30)) $((dy + dh - 80))
settle_canvas "the drag and the deselecting click"
cp "$work/canvas-settle.png" "$work/drawn.png"
difference=$(compare -metric AE -alpha off "$work/blank.png" "$work/drawn.png" null: 2>&1)
[[ "$difference" != "0" ]] || fail "the drag drew nothing"

# File > Save As... (Command is the Ctrl key on this display), then the
# save panel: the name, Enter.
xdotool key ctrl+shift+s
poll 20 find_named "Save" || fail "no save panel"
sleep 0.5
xdotool key ctrl+a
xdotool type "rectangle.vx"
xdotool key Return
saved="$work/root/boot/home/rectangle.vx"
poll 20 test -s "$saved" || fail "the drawing was not saved"
xdotool key ctrl+q
poll 30 bash -c "! kill -0 $app_pid 2>/dev/null" || fail "Vellumix did not quit"
wait "$app_pid" 2>/dev/null
app_pid=""

start_editor /boot/home/rectangle.vx
poll 60 find_named "rectangle.vx : 1" || fail "the drawing did not open"
doc=$found
# The same window size gives the same canvas, once the window has taken
# its size and place and drawn the document again.
xdotool windowsize --sync "$doc" "$dw" "$dh"
xdotool windowmove --sync "$doc" "$dx" "$dy"
reopened_as_drawn() {
  canvas_shot "$doc" "$work/reopened.png" &&
    difference=$(compare -metric AE -alpha off "$work/drawn.png" "$work/reopened.png" null: 2>&1) &&
    [[ "$difference" == "0" ]]
}
difference=unknown
poll 30 reopened_as_drawn ||
  fail "the reopened drawing differs from the drawn one ($difference pixels)"

# Selection > Select All Area: the marching ants, which move at every
# pulse, so two pictures a moment apart differ. Under load a pulse can be
# late, so the pictures are taken again for a while; a click that a busy
# display lost leaves the menu open or shut, so the choice is made again
# (choosing it twice selects the same).
ants_move() {
  canvas_shot "$doc" "$work/ants-1.png"
  sleep 0.3
  canvas_shot "$doc" "$work/ants-2.png"
  [[ "$(compare -metric AE -alpha off "$work/ants-1.png" "$work/ants-2.png" null: 2>&1)" != "0" ]]
}
click $((dx + dw / 2)) $((dy + dh - 10))
ants=no
for attempt in 1 2 3; do
  click $((dx + 240)) $((dy + 10))
  import -display "$DISPLAY" -window root "$work/selection-menu.png" 2>/dev/null
  click $((dx + 265)) $((dy + 96))
  sleep 0.5
  if poll 2 ants_move; then ants=yes; break; fi
  xdotool key Escape
  sleep 0.3
done
[[ "$ants" == yes ]] || fail "Select All Area shows no marching ants"
echo "vellumix-draw-display-test: passed"
