#!/usr/bin/env bash
# Smoke test of the value gadgets on a real display: runs
# tessaline-values-demo on the SDL2 display of a virtual X server over a
# temporary root. A press on the cycle gadget's label opens its list as a
# pop-up window whose screenshot equals what the toolkit drew; moving to the
# third item and releasing chooses it. A click on the file field's button
# opens the file panel as a window whose screenshot equals what was drawn; a
# double-click on a file there hands the field its reference. Waits are
# bounded polls, never fixed sleeps. Exits 77 (skipped) only when Xvfb
# cannot start.
set -uo pipefail

demo=${1:?usage: values-smoke-test.sh DEMO WORKDIR}
work=${2:?usage: values-smoke-test.sh DEMO WORKDIR}
rm -rf "$work" && mkdir -p "$work/root/boot/home"
echo "a file to choose" >"$work/root/boot/home/smoke.txt"

source "$(dirname "$0")/../../tools/testing/xvfb-session.sh"
prepare_session "values smoke test" Xvfb xdotool import compare
start_xvfb "values smoke test" "$work"

VANDORAL_ROOT="$work/root" VANDORAL_DISPLAY=sdl "$demo" --dir "$work" >"$work/demo.log" 2>&1 &
app_pid=$!
poll 60 grep -q '^ready$' "$work/demo.log" || fail "the demo never showed its window"

poll 30 find_named "Values demo" || fail "no demo window on $DISPLAY"
window=$found

# The cycle's list: pressed open (a window just mapped may not take input
# yet: press again until the list comes), compared, then an item chosen.
read -r _ cycle_x cycle_y < <(grep '^cycle ' "$work/demo.log" | head -n1)
press_opens_list() {
  xdotool mousemove --window "$window" "$cycle_x" "$cycle_y" mousedown 1
  poll 2 grep -q '^popup ' "$work/demo.log" && return 0
  xdotool mouseup 1
  return 1
}
poll 30 press_opens_list || fail "a press on the cycle's label did not open its list"
poll 10 find_named QVCycle_CycleWindow || fail "the cycle's list is not a window on the screen"
popup=$found
if ! poll 30 same_as_drawn "$popup" "$work/popup.png"; then
  fail "the cycle's list on the screen differs from the drawn one in $(cat "$work/difference") pixels"
fi
read -r _ _ item_x item_y < <(grep '^item 2 ' "$work/demo.log" | tail -n1)
xdotool mousemove "$item_x" "$item_y"
xdotool mouseup 1
poll 20 grep -qx 'chose 2' "$work/demo.log" || fail "releasing over the third item did not choose it"
list_gone() { ! xdotool search --onlyvisible --name '^QVCycle_CycleWindow$' >/dev/null 2>&1; }
poll 20 list_gone || fail "the cycle's list stayed open after the choice"

# The file panel: opened by the field's button, compared, and a file chosen
# by a double-click.
read -r _ button_x button_y < <(grep '^button ' "$work/demo.log" | head -n1)
click_opens_panel() {
  xdotool mousemove --window "$window" "$button_x" "$button_y" click 1
  poll 2 grep -qx 'panel' "$work/demo.log"
}
poll 30 click_opens_panel || fail "the file field's button did not open the file panel"
poll 10 find_named Open || fail "the file panel is not a window on the screen"
panel=$found
if ! poll 30 same_as_drawn "$panel" "$work/panel.png"; then
  fail "the file panel on the screen differs from the drawn one in $(cat "$work/difference") pixels"
fi
read -r _ _ row_x row_y < <(grep '^row smoke.txt ' "$work/demo.log" | tail -n1)
[[ -n "$row_y" ]] || fail "the file panel does not list smoke.txt"
xdotool mousemove --window "$panel" "$row_x" "$row_y" click --repeat 2 --delay 60 1
poll 20 grep -qx 'file /boot/home/smoke.txt' "$work/demo.log" ||
  fail "a double-click on smoke.txt did not hand the field its reference"
echo "values smoke test: the cycle's list and the file panel on $DISPLAY show what was drawn and take real clicks"
