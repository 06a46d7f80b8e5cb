#!/usr/bin/env bash
# Display test of the search windows on the SDL2 display: parlec-search-demo
# first goes through its steps on the headless display, writing each window
# after each step and the point of each click. Then, on a virtual X server
# with Openbox, the same clicks and keys come from xdotool: the criterion
# made Subject contains "plan" with the mouse and the keyboard, the folders'
# tab and the "Deleted Mail" row clicked, Search clicked, the second hit
# clicked, Command-F and "friday" typed into the find window, Enter. After
# each step the search window, the result window with its hits and preview
# and the find window show exactly the headless pixels, and equal a fresh
# drawing of themselves. Waits are bounded polls, never fixed sleeps. Exits
# 77 (skipped) only when Xvfb cannot start.
#
#   search-display-test.sh DEMO WORKDIR
set -uo pipefail
usage="usage: search-display-test.sh DEMO WORKDIR"
demo=${1:?$usage}
work=${2:?$usage}
rm -rf "$work" && mkdir -p "$work"
work=$(cd "$work" && pwd)

source "$(dirname "$0")/../../../tools/testing/xvfb-session.sh"
prepare_session "search display test" Xvfb openbox xdotool xprop import compare

end_session() {
  stop_xvfb_session
  rm -rf "$work/root" "$work/headless-root"
}
trap end_session EXIT

steps="search-criteria search-tab search-folders results result find result-found"
"$demo" --root "$work/headless-root" --headless-dir "$work" >"$work/headless.log" 2>&1 ||
  fail "the headless run failed: $(grep -v preload_cache "$work/headless.log" | tail -n3)"
for name in $steps; do
  [[ -s "$work/$name.png" ]] || fail "no headless rendering $name.png"
done

# The window coordinates of a click the headless run gave.
point() {
  local found_point
  found_point=$(awk -v name="$1" '$1 == "point" && $2 == name { print $3, $4; exit }' "$work/headless.log")
  [[ -n "$found_point" ]] || fail "the headless run reported no point \"$1\""
  echo "$found_point"
}

# A click in a window; then the pointer leaves every window, so that no
# gadget stays lit by the pointer over it (the headless run has no pointer).
click() {
  local window=$1 x y
  read -r x y < <(point "$2")
  xdotool mousemove --window "$window" "$x" "$y" click 1
}
pointer_away() { xdotool mousemove 1590 1190; }

# The window shows the headless pixels of the step, and equals a fresh
# drawing of itself once unmapped and mapped again.
check_drawn() {
  local shown=$1 name=$2
  if ! poll 30 same_as_drawn "$shown" "$work/$name.png"; then
    compare -alpha off "$work/screen.png" "$work/$name.png" "$work/$name-difference.png" 2>/dev/null
    fail "after the step \"$name\" the window differs from the headless rendering in $(cat "$work/difference") pixels"
  fi
  window=$shown
  fresh "the step \"$name\""
}

active() { [[ "$(xdotool getactivewindow 2>/dev/null)" == "$1" ]]; }
gone() { ! xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }

XVFB_SCREEN=1600x1200x24 start_xvfb "search display test" "$work"
start_openbox

report="$work/report.log"
logged() { grep -qx "$1" "$report"; }
VANDORAL_DISPLAY=sdl "$demo" --root "$work/root" --report >"$report" 2>&1 &
app_pid=$!
poll 60 logged ready || { cat "$report" >&2; fail "the demo never drew"; }
poll 30 find_named "Search Message" || fail "no search window on the screen"
search=$found
poll 30 active "$search" || fail "the search window did not get the focus"

# The criterion: Subject (four steps of the field), contains (two steps of
# the test), "plan" typed into its value.
for _ in 1 2 3 4; do click "$search" field; done
for _ in 1 2; do click "$search" test; done
click "$search" value
xdotool type --delay 20 plan
pointer_away
check_drawn "$search" search-criteria

# The folders: their tab, then "Deleted Mail" left out.
click "$search" folders-tab
pointer_away
check_drawn "$search" search-tab
click "$search" folder
pointer_away
check_drawn "$search" search-folders

# The search: the window closes, the result window lists the two hits.
click "$search" search
poll 30 gone "Search Message" || fail "Search left the search window open"
poll 60 logged "results 2" || { cat "$report" >&2; fail "the search did not end with 2 hits"; }
poll 30 find_named "Search Result" || fail "no result window on the screen"
results=$found
pointer_away
check_drawn "$results" results

# The second hit in the preview.
click "$results" row
pointer_away
check_drawn "$results" result

# Command-F opens the find window over the result window; "friday" is found
# in the preview.
poll 30 active "$results" || fail "the result window did not get the focus"
xdotool key ctrl+f
poll 30 find_named "Find" || fail "Command-F opened no find window"
find=$found
poll 30 active "$find" || fail "the find window did not get the focus"
xdotool type --delay 20 friday
check_drawn "$find" find
poll 30 active "$find" || fail "the find window lost the focus"
xdotool key Return
poll 30 gone "Find" || fail "Enter left the find window open"
check_drawn "$results" result-found

echo "search display test: the search, result and find windows on $DISPLAY show the headless pixels after each of the $(wc -w <<<"$steps") steps"
