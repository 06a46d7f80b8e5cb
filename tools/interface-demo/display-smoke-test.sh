#!/usr/bin/env bash
# Smoke test of the SDL2 display: runs interface-demo on a virtual X server,
# clicks into its window through the X server, and checks that a screenshot
# of the window shows exactly the pixels the headless display draws for the
# same window after the same click. Waits are bounded polls, never fixed
# sleeps. Exits 77 (skipped) only when Xvfb cannot start.
set -uo pipefail

demo=${1:?usage: display-smoke-test.sh DEMO WORKDIR}
work=${2:?usage: display-smoke-test.sh DEMO WORKDIR}
rm -rf "$work" && mkdir -p "$work"

source "$(dirname "$0")/../testing/xvfb-session.sh"
require_tools "display smoke test" Xvfb xdotool import compare
start_xvfb "display smoke test" "$work"

# The rendering to compare with: the same window, same click, no screen.
click_x=290
click_y=120
"$demo" --headless-png "$work/headless.png" --click "$click_x,$click_y" ||
  { echo "display smoke test: headless rendering failed" >&2; exit 1; }
[[ -s "$work/headless.png" ]] || { echo "display smoke test: no headless rendering" >&2; exit 1; }

VANDORAL_DISPLAY=sdl "$demo" --report >"$work/demo.log" 2>&1 &
app_pid=$!
logged() { grep -qx "$1" "$work/demo.log"; }
poll 30 logged ready || { echo "display smoke test: the demo never drew" >&2; cat "$work/demo.log" >&2; exit 1; }

find_window() { window=$(xdotool search --onlyvisible --name '^Interface demo$' 2>/dev/null | head -n1); [[ -n "$window" ]]; }
poll 30 find_window || { echo "display smoke test: no demo window on $DISPLAY" >&2; exit 1; }

# The pointer moves and clicks on the X server, as a user's would. A window
# that was just mapped may not take input yet: click again (at the same
# place, so the picture is the same) until the demo reports the click.
click_arrives() {
  xdotool mousemove --window "$window" "$click_x" "$click_y" click 1
  poll 2 logged "clicked $click_x $click_y"
}
poll 30 click_arrives ||
  { echo "display smoke test: the click did not arrive" >&2; cat "$work/demo.log" >&2; exit 1; }

# The redraw after the click reaches the screen a little later: shoot until
# the window shows the expected pixels or the time is up.
matches() {
  import -display "$DISPLAY" -window "$window" "$work/screen.png" 2>/dev/null || return 1
  local diff
  diff=$(compare -metric AE -alpha off "$work/screen.png" "$work/headless.png" null: 2>&1) || true
  echo "$diff" >"$work/difference"
  [[ "$diff" == "0" ]]
}
if ! poll 30 matches; then
  echo "display smoke test: the screen differs from the headless rendering in $(cat "$work/difference") pixels" >&2
  compare -alpha off "$work/screen.png" "$work/headless.png" "$work/difference.png" 2>/dev/null
  exit 1
fi
echo "display smoke test: the window on $DISPLAY shows the headless pixels"
