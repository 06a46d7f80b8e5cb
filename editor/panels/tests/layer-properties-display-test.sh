#!/usr/bin/env bash
# The layer properties panel on a real display (a virtual X server, the
# SDL2 display): a double click on the Layers panel's row opens it for
# "Layer 1"; a new name previewed shows in the Layers panel, Revert puts
# the panel back as it was, Cancel closes it. Then with three layers, listed
# top first: an eye hides its layer, a dragged row moves its layer to the
# top, Effects > Inner Glow previews and Cancel gives the canvas back as it
# was, and Apply Filter > Color > Levels shows the curves, previews the red
# level and Cancel takes the filter off. After each change the window
# equals a fresh drawing of itself. The screenshots stay in WORKDIR.
#
#   layer-properties-display-test.sh WORKDIR VELLUMIX
set -uo pipefail
work=${1:?usage: layer-properties-display-test.sh WORKDIR VELLUMIX}
vellumix=${2:?usage: layer-properties-display-test.sh WORKDIR VELLUMIX}
rm -rf "$work" && mkdir -p "$work"
work=$(cd "$work" && pwd)
source "$(dirname "$0")/../../../tools/testing/xvfb-session.sh"
prepare_session layer-properties-display Xvfb xdotool xprop import compare identify
XVFB_SCREEN=1280x1024x24 start_xvfb layer-properties-display "$work"

mkdir -p "$work/runtime" "$work/home" && chmod 700 "$work/runtime"
export VANDORAL_DISPLAY=sdl VANDORAL_ROOT="$work/root" HOME="$work/home" \
  XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" \
  XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"

"$vellumix" >"$work/editor-output" 2>&1 &
app_pid=$!
poll 60 find_named "New Document" || fail "no New Document dialog"
dialog=$found
# Clicked once the window manager has placed it and it is drawn: a click
# on a window still being placed can miss it.
window=$dialog
settle || fail "the program did not settle with the New Document dialog shown"
xdotool mousemove --window "$dialog" 20 20 click 1
xdotool windowfocus --sync "$dialog" 2>/dev/null
xdotool key Return
poll 30 find_named "Untitled 1 : 1" || fail "Create opened no document"
poll 30 find_named " Layers " || fail "no Layers panel"
layers=$found
window=$layers
settle || fail "the program did not settle with the Layers panel shown"

# A double click on a row opens the properties panel of its layer (a few
# tries: under load the two clicks can come too far apart to make one).
open_row() {
  local try
  for try in 1 2 3; do
    xdotool mousemove --window "$layers" 80 "$1" click --repeat 2 --delay 80 1
    poll 10 find_named "$2" && return 0
  done
  return 1
}
# The row of "Layer 1", under the panel's bar and the list's titles.
open_row 75 "Layer 1" || fail "a double click on the row opened no properties panel"
window=$found
fresh "opening"
cp "$work/opening-before.png" "$work/opened.png"
import -display "$DISPLAY" -window "$layers" "$work/layers-before.png" 2>/dev/null

# A new name, previewed: the Layers panel shows it.
xdotool mousemove --window "$window" 100 34 click --repeat 3 1
xdotool windowfocus --sync "$window" 2>/dev/null
xdotool key ctrl+a
xdotool type "Sky"
xdotool key Return
xdotool mousemove --window "$window" 248 118 click 1
renamed() {
  import -display "$DISPLAY" -window "$layers" "$work/layers-renamed.png" 2>/dev/null &&
    [[ "$(compare -metric AE -alpha off "$work/layers-before.png" \
      "$work/layers-renamed.png" null: 2>&1)" != "0" ]]
}
poll 20 renamed || fail "the previewed name did not reach the Layers panel"
fresh "previewing"

# Revert: the layer is named "Layer 1" again, and the panel is as it opened
# (but for the keyboard focus in the name field).
xdotool mousemove --window "$window" 248 72 click 1
poll 20 same_as_drawn "$layers" "$work/layers-before.png" ||
  fail "after Revert the Layers panel differs in $(cat "$work/difference") pixels"
fresh "reverting"

# Cancel closes the panel.
xdotool mousemove --window "$window" 248 95 click 1
poll 20 bash -c "! xdotool search --onlyvisible --name '^Layer 1\$' >/dev/null 2>&1" ||
  fail "Cancel did not close the properties panel"

# Options > New, twice: "Layer 3" on top of "Layer 2" on top of "Layer 1",
# with the panel made tall enough for the three rows (36 pixels each).
document=$(xdotool search --onlyvisible --name "^Untitled 1 : 1\$" | head -n1)
options() {
  # The Options button's menu opens below it, at (137, 324) on the screen.
  xdotool mousemove --window "$layers" 172 33 click 1
  poll_clock 10 menus_shown 1
}
closed() { ! find_named "$1"; }
fewer_menus_than() { ! menus_shown "$1"; }
# Moves the pointer to each X Y given in turn, the first ones onto items
# that open a sub-menu (waiting for it to show), and clicks at the last.
choose() {
  local shown=1
  while (($# > 2)); do
    xdotool mousemove "$1" "$2"
    shift 2
    if (($# > 2)); then
      shown=$((shown + 1))
      poll_clock 10 menus_shown "$shown" || return 1
    fi
  done
  xdotool mousemove "$1" "$2" click 1
}
# Opens the Options menu and makes the choice of the places "${@:2}" in it
# (see choose) until the check $1 holds: under load the menu can open late
# and the click be lost, so the open menus are closed with Escape, one
# level at a time, and the choice made again.
choose_until() {
  local check=$1 try level
  shift
  for try in 1 2 3; do
    options && choose "$@" && poll 10 "$check" && return 0
    for ((level = 3; level > 0; level--)); do
      menus_shown "$level" || continue
      xdotool key Escape
      poll_clock 10 fewer_menus_than "$level"
    done
  done
  return 1
}
# The name cell of the top row, which shows each new layer.
top_row() {
  import -display "$DISPLAY" -window "$layers" png:- 2>/dev/null |
    convert - -crop 120x20+40+65 +repage "$1"
}
top_row_changed() {
  top_row "$work/top-now.png" &&
    [[ "$(compare -metric AE -alpha off "$work/top-last.png" "$work/top-now.png" null: 2>&1)" != "0" ]]
}
for layer in 2 3; do
  top_row "$work/top-last.png"
  choose_until top_row_changed 170 335 ||
    fail "Options > New did not add \"Layer $layer\""
done
xdotool windowsize "$layers" 200 240
window=$layers
fresh "adding two layers"
row_is() {
  open_row "$1" "$2" || fail "the row at y = $1 is not \"$2\""
  # Cancel once the panel is in place and drawn: a click while the window
  # manager still places a window just shown can miss it.
  local shown=$window try
  window=$found
  settle || fail "the program did not settle with the properties panel of \"$2\" shown"
  window=$shown
  click_until "$found" 248 95 closed "$2" && return 0
  fail "Cancel did not close the properties panel of \"$2\""
}
row_is 75 "Layer 3"
row_is 147 "Layer 1"

# The eye of "Layer 2" (not the current layer) hides it and shows it again.
import -display "$DISPLAY" -window "$layers" "$work/eyes-before.png" 2>/dev/null
xdotool mousemove --window "$layers" 12 111 click 1
poll 10 bash -c "! compare -metric AE -alpha off '$work/eyes-before.png' <(import -display '$DISPLAY' -window '$layers' png:- 2>/dev/null) null: 2>/dev/null" ||
  fail "the eye of \"Layer 2\" did not go"
fresh "hiding a layer"
xdotool mousemove --window "$layers" 12 111 click 1
poll 10 same_as_drawn "$layers" "$work/eyes-before.png" ||
  fail "showing \"Layer 2\" again left $(cat "$work/difference") pixels changed"

# "Layer 1" dragged from the bottom row to the top.
xdotool mousemove --window "$layers" 80 147 sleep 0.3 mousedown 1 sleep 0.4 \
  mousemove --window "$layers" 80 140 sleep 0.2 mousemove --window "$layers" 80 100 \
  sleep 0.2 mousemove --window "$layers" 80 62 sleep 0.4 mouseup 1
fresh "dragging a row"
row_is 75 "Layer 1"

# Effects > Inner Glow on "Layer 1": Preview, then Cancel gives the canvas
# back as it was.
import -display "$DISPLAY" -window "$document" "$work/canvas-before.png" 2>/dev/null
glow_shown() { find_named "Inner Glow on Layer 1"; }
choose_until glow_shown 170 473 330 473 330 530 || fail "Effects > Inner Glow opened no panel"
window=$found
fresh "opening the effects panel"
xdotool mousemove --window "$window" 159 105 click 1
fresh "previewing the inner glow"
xdotool mousemove --window "$window" 159 82 click 1
poll 20 closed "Inner Glow on Layer 1" || fail "Cancel did not close the effects panel"
# The menus that covered the canvas have all closed: no sub-menu outlives
# the choice made in another.
canvas_as_before() {
  poll 20 same_as_drawn "$document" "$work/canvas-before.png"
}
canvas_as_before ||
  fail "after the effect's Cancel the canvas differs in $(cat "$work/difference") pixels"

# Apply Filter > Color > Levels: the filter panel with its curves; the red
# level, once the channels are apart, redraws the curves and previews;
# Cancel takes the filter off.
levels_shown() { find_named "Levels"; }
choose_until levels_shown 170 492 313 492 390 492 390 511 ||
  fail "Apply Filter > Color > Levels opened no panel"
window=$found
fresh "opening the filter panel"
# "Same values for all channels" unticked: the panel grows to show each
# channel's row. A click lost under load is given again.
parted() {
  import -display "$DISPLAY" -window "$window" "$work/levels-now.png" 2>/dev/null &&
    [[ "$(identify -format %h "$work/levels-now.png" 2>/dev/null)" != \
      "$(identify -format %h "$work/opening the filter panel-before.png" 2>/dev/null)" ]]
}
click_until "$window" 20 197 parted || fail "unticking \"Same values for all channels\" parted no channels"
fresh "parting the channels"
cp "$work/parting the channels-before.png" "$work/levels-apart.png"
xdotool mousemove --window "$window" 115 175 mousedown 1 sleep 0.3 \
  mousemove --window "$window" 117 175 sleep 0.3 mouseup 1
poll 10 bash -c "! compare -metric AE -alpha off '$work/levels-apart.png' <(import -display '$DISPLAY' -window '$window' png:- 2>/dev/null) null: 2>/dev/null" ||
  fail "the red level did not redraw the curves"
fresh "previewing the red level"
click_until "$window" 148 366 closed "Levels" || fail "Cancel did not close the filter panel"
canvas_as_before ||
  fail "after the filter's Cancel the canvas differs in $(cat "$work/difference") pixels"
echo "layer-properties-display-test: passed"
