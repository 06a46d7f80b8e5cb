#!/usr/bin/env bash
# Display test of the filter windows on the SDL2 display: runs
# parlec-filters-demo on a virtual X server and checks that the filters
# window, the filter editor on each of its five tabs (chosen with the
# mouse) and the three parameter windows (opened with their "Details"
# buttons) show exactly the pixels the headless display draws; then types
# into the editor's name field, moves the focus with Tab, presses Enter and
# resizes the filters window, and checks each time that the window equals a
# fresh drawing of itself; Escape must close the editor as its Cancel does;
# last it drags the first rule below the last one and waits for the new order. Waits are bounded polls, never
# fixed sleeps. Exits 77 (skipped) only when Xvfb cannot start.
set -uo pipefail

demo=${1:?usage: filters-display-test.sh DEMO WORKDIR}
work=${2:?usage: filters-display-test.sh DEMO WORKDIR}
rm -rf "$work" && mkdir -p "$work"
export VANDORAL_ROOT="$work/root"

source "$(dirname "$0")/../../../tools/testing/xvfb-session.sh"
prepare_session "filters display test" Xvfb xdotool import compare
start_xvfb "filters display test" "$work"

"$demo" --headless-dir "$work" >"$work/headless.log" 2>&1 || fail "the headless rendering failed"
for name in filters editor-0 editor-1 editor-2 editor-3 editor-4 reply forward redirect; do
  [[ -s "$work/$name.png" ]] || fail "no headless rendering of $name"
done
# The headless run saved the sample rules; the shown run reads the same.
report="$work/report.log"
logged() { grep -qx "$1" "$report"; }
point() { grep "^$1 " "$report" | tail -n1 | awk '{print $(NF-1), $NF}'; }
VANDORAL_DISPLAY=sdl "$demo" --report >"$report" 2>&1 &
app_pid=$!
poll 60 logged ready || { cat "$report" >&2; fail "the demo never drew"; }
poll 30 find_named "Filters" || fail "no filters window on the screen"
filters=$found

looks_like() {
  local window=$1 name=$2
  if ! poll 30 same_as_drawn "$window" "$work/$name.png"; then
    compare -alpha off "$work/screen.png" "$work/$name.png" "$work/$name-difference.png" 2>/dev/null
    fail "$name differs from the headless rendering in $(cat "$work/difference") pixels"
  fi
}
looks_like "$filters" filters

# A double click on the first rule opens the editor on it.
read -r x y < <(point "row 0")
xdotool mousemove "$x" "$y" click --repeat 2 --delay 80 1
poll 30 logged editor || fail "a double click did not open the editor"
poll 30 find_named "Edit Filter" || fail "no editor window on the screen"
editor=$found
for tab in 0 1 2 3 4; do
  read -r x y < <(point "tab-at $tab")
  xdotool mousemove "$x" "$y" click 1
  poll 10 logged "tab $tab" || fail "tab $tab did not show"
  looks_like "$editor" "editor-$tab"
done

# The Details buttons of the Auto-Filters tab. The tab was shown before, so
# its line is already in the report: the wait is for one more, else the
# buttons would be clicked while the last tab is still shown.
shown_before=$(grep -cx "tab 2" "$report")
shown_again() { (( $(grep -cx "tab 2" "$report") > shown_before )); }
read -r x y < <(point "tab-at 2")
xdotool mousemove "$x" "$y" click 1
poll 10 shown_again || fail "tab 2 did not show again"
names=("Auto-Reply Parameters" "Auto-Forward Parameters" "Auto-Redirect Parameters")
files=(reply forward redirect)
for kind in 0 1 2; do
  read -r x y < <(point "details $kind")
  xdotool mousemove "$x" "$y" click 1
  poll 30 find_named "${names[$kind]}" || fail "no ${names[$kind]} window"
  looks_like "$found" "${files[$kind]}"
  # Its Cancel hides it again.
  poll 10 grep -q "^cancel $kind " "$report" || fail "no Cancel reported for ${names[$kind]}"
  read -r x y < <(point "cancel $kind")
  xdotool mousemove "$x" "$y" click 1
  gone() { ! xdotool search --onlyvisible --name "^${names[$kind]}\$" >/dev/null 2>&1; }
  poll 30 gone || fail "Cancel left ${names[$kind]} on the screen"
done

window=$editor
xdotool windowactivate --sync "$editor" 2>/dev/null || true
read -r x y < <(point "field name")
xdotool mousemove "$x" "$y" click 1
xdotool key End
xdotool type --delay 20 " 2027"
xdotool key Tab
fresh typing
xdotool key Tab Return
fresh enter

# Escape closes the editor as its Cancel button does and uncovers the
# filters window. The keys are given back to the editor first: the fresh
# drawing unmapped it, which took them.
xdotool windowfocus --sync "$editor"
xdotool key Escape
poll 30 logged "editor closed" || fail "Escape left the editor open"

window=$filters
xdotool windowsize --sync "$filters" 420 300
fresh resizing

# A drag of the first rule below the last one.
first_order=$(grep "^order " "$report" | tail -n1)
read -r x0 y0 < <(point "row 0")
read -r x2 y2 < <(point "row 2")
xdotool mousemove "$x0" "$y0" mousedown 1
# Held a moment in place, then carried down in steps, as a hand drags.
held() { xdotool mousemove $((x0 - 1)) "$y0"; xdotool mousemove "$x0" "$y0"; sleep 0.05; }
for step in 1 2 3 4 5 6; do held; done
for step in 1 2 3 4 5 6 7 8; do
  xdotool mousemove "$x0" $((y0 + (y2 + 8 - y0) * step / 8))
  sleep 0.1
done
sleep 0.3
xdotool mouseup 1
moved() { [[ "$(grep "^order " "$report" | tail -n1)" != "$first_order" ]]; }
poll 30 moved || fail "dragging the first rule changed nothing"
grep -q "^order Mailing lists,Family," "$report" || fail "the dragged rule landed elsewhere: $(grep "^order " "$report" | tail -n1)"
fresh dragging

kill "$app_pid" 2>/dev/null
echo "filters display test: the filters window, the editor's five tabs and the three parameter windows on $DISPLAY show the headless pixels; typing, Tab, Enter, resizing and a drag draw as a fresh window; Escape closes the editor"
