#!/usr/bin/env bash
# Display test of the preferences window on the SDL2 display: runs
# parlec-prefs-demo on a virtual X server, chooses the first five pages
# from the page list with the mouse and checks that each screenshot shows
# exactly the pixels the headless display draws for that page; then types
# into a field, moves the focus with Tab and resizes the window, and checks
# each time that the window equals a fresh drawing of itself (after it is
# unmapped and mapped again). Waits are bounded polls, never fixed sleeps.
# Exits 77 (skipped) only when Xvfb cannot start.
set -uo pipefail

demo=${1:?usage: prefs-display-test.sh DEMO WORKDIR}
work=${2:?usage: prefs-display-test.sh DEMO WORKDIR}
rm -rf "$work" && mkdir -p "$work"
export VANDORAL_ROOT="$work/root"

source "$(dirname "$0")/../../../tools/testing/xvfb-session.sh"
prepare_session "preferences display test" Xvfb xdotool import compare
start_xvfb "preferences display test" "$work"

"$demo" --headless-dir "$work" >"$work/headless.log" 2>&1 || fail "the headless rendering failed"
for page in 0 1 2 3 4; do
  [[ -s "$work/page-$page.png" ]] || fail "no headless rendering of page $page"
done

report="$work/report.log"
logged() { grep -qx "$1" "$report"; }
VANDORAL_DISPLAY=sdl "$demo" --report >"$report" 2>&1 &
app_pid=$!
poll 60 logged ready || { cat "$report" >&2; fail "the demo never drew"; }
poll 30 find_named "Parlec Preferences" || fail "no preferences window on the screen"
window=$found

for page in 0 1 2 3 4; do
  read -r _ _ x y < <(grep "^entry $page " "$report")
  xdotool mousemove "$x" "$y" click 1
  poll 10 logged "page $page" || fail "entry $page did not show its page"
  if ! poll 30 same_as_drawn "$window" "$work/page-$page.png"; then
    compare -alpha off "$work/screen.png" "$work/page-$page.png" "$work/page-$page-difference.png" 2>/dev/null
    fail "page $page differs from the headless rendering in $(cat "$work/difference") pixels"
  fi
done

# Whether the window looks as it did at the previous call: once it does,
# it has drawn what it was given.
settled() {
  local previous=$work/settle-previous.png
  cp "$work/settle.png" "$previous" 2>/dev/null
  import -display "$DISPLAY" -window "$window" "$work/settle.png" 2>/dev/null || return 1
  [[ -s "$previous" ]] &&
    [[ "$(compare -metric AE -alpha off "$work/settle.png" "$previous" null: 2>&1)" == "0" ]]
}

# The window as it stands once settled, then as it is drawn afresh once
# mapped again.
fresh() {
  local name=$1
  rm -f "$work/settle.png"
  poll 30 settled || fail "the window kept changing after $name"
  cp "$work/settle.png" "$work/$name-before.png"
  xdotool windowunmap --sync "$window"
  xdotool windowmap --sync "$window"
  poll 30 same_as_drawn "$window" "$work/$name-before.png" ||
    fail "after $name the window differs from a fresh drawing in $(cat "$work/difference") pixels"
}

# The Read page's quoting characters: typed over, then Tab to the next gadgets.
read -r _ _ x y < <(grep "^entry 2 " "$report")
xdotool mousemove "$x" "$y" click 1
poll 10 logged "page 2" || fail "entry 2 did not show its page"
xdotool mousemove $((x + 256)) $((y - 28)) click 1
xdotool key End BackSpace
xdotool type --delay 20 "|| "
xdotool key Tab Tab
fresh typing

xdotool windowsize --sync "$window" 640 520
fresh resizing
read -r _ _ x y < <(grep "^entry 1 " "$report")
xdotool mousemove "$x" "$y" click 1
poll 10 logged "page 1" || fail "entry 1 did not show its page"
fresh "a page change in the resized window"

echo "preferences display test: pages 0 to 4 on $DISPLAY show the headless pixels; typing, Tab and resizing draw as a fresh window"
