#!/usr/bin/env bash
# The layer properties panel on a real display (a virtual X server, the
# SDL2 display): a double click on the Layers panel's row opens it for
# "Layer 1"; a new name previewed shows in the Layers panel, Revert puts
# the panel back as it was, Cancel closes it. After each change the panel
# equals a fresh drawing of itself. The screenshots stay in WORKDIR.
#
#   layer-properties-display-test.sh WORKDIR VELLUMIX
set -uo pipefail
work=${1:?usage: layer-properties-display-test.sh WORKDIR VELLUMIX}
vellumix=${2:?usage: layer-properties-display-test.sh WORKDIR VELLUMIX}
rm -rf "$work" && mkdir -p "$work"
work=$(cd "$work" && pwd)
source "$(dirname "$0")/../../../tools/testing/xvfb-session.sh"
prepare_session layer-properties-display Xvfb xdotool import compare
XVFB_SCREEN=1280x1024x24 start_xvfb layer-properties-display "$work"

mkdir -p "$work/runtime" "$work/home" && chmod 700 "$work/runtime"
export VANDORAL_DISPLAY=sdl VANDORAL_ROOT="$work/root" HOME="$work/home" \
  XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" \
  XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"

"$vellumix" >"$work/editor-output" 2>&1 &
app_pid=$!
poll 60 find_named "New Document" || fail "no New Document dialog"
dialog=$found
sleep 1
xdotool mousemove --window "$dialog" 20 20 click 1
xdotool windowfocus --sync "$dialog" 2>/dev/null
xdotool key Return
poll 30 find_named "Untitled 1 : 1" || fail "Create opened no document"
poll 30 find_named " Layers " || fail "no Layers panel"
layers=$found
sleep 1

# The row of "Layer 1", under the panel's bar and the list's titles.
xdotool mousemove --window "$layers" 80 75 click --repeat 2 --delay 80 1
poll 20 find_named "Layer 1" || fail "a double click on the row opened no properties panel"
window=$found
fresh "opening"
cp "$work/opening-before.png" "$work/opened.png"
import -display "$DISPLAY" -window "$layers" "$work/layers-before.png" 2>/dev/null

# A new name, previewed: the Layers panel shows it.
xdotool mousemove --window "$window" 100 34 click --repeat 3 1
xdotool windowfocus --sync "$window" 2>/dev/null
sleep 0.3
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
echo "layer-properties-display-test: passed"
