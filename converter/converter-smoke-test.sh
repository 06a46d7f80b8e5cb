#!/usr/bin/env bash
# Smoke test of Parlec30_Converter on a real display: runs the program
# without argument on the SDL2 display of a virtual X server over a
# temporary root, finds its window by its title "Parlec 3.0 Converter" and
# checks that the screen shows exactly what the toolkit draws of that window
# on the headless display (the version line, the two check boxes, the two
# bars, "Go" and "idle"). Waits are bounded polls, never fixed sleeps.
# Exits 77 (skipped) only when Xvfb cannot start.
set -uo pipefail

program=${1:?usage: converter-smoke-test.sh PROGRAM PICTURE-TOOL WORKDIR}
picture=${2:?usage: converter-smoke-test.sh PROGRAM PICTURE-TOOL WORKDIR}
work=${3:?usage: converter-smoke-test.sh PROGRAM PICTURE-TOOL WORKDIR}
rm -rf "$work" && mkdir -p "$work/root/boot/home" "$work/headless/boot/home"

source "$(dirname "$0")/../tools/testing/xvfb-session.sh"
prepare_session "converter smoke test" Xvfb xdotool import compare

VANDORAL_ROOT="$work/headless" VANDORAL_DISPLAY=headless "$picture" "$work/drawn.png" \
  >"$work/picture.log" 2>&1 || fail "the headless drawing of the window failed: $(cat "$work/picture.log")"

start_xvfb "converter smoke test" "$work"
VANDORAL_ROOT="$work/root" VANDORAL_DISPLAY=sdl "$program" >"$work/program.log" 2>&1 &
app_pid=$!

find_window() {
  found=$(xdotool search --onlyvisible --name '^Parlec 3\.0 Converter$' 2>/dev/null | head -n1)
  [[ -n "$found" ]]
}
poll 60 find_window || fail "no window \"Parlec 3.0 Converter\" on $DISPLAY"
window=$found

same_as_drawn() {
  import -display "$DISPLAY" -window "$window" "$work/screen.png" 2>/dev/null || return 1
  local diff
  diff=$(compare -metric AE -alpha off "$work/screen.png" "$work/drawn.png" null: 2>&1) || true
  echo "$diff" >"$work/difference"
  [[ "$diff" == "0" ]]
}
if ! poll 30 same_as_drawn; then
  fail "the window on the screen differs from the drawn one in $(cat "$work/difference") pixels"
fi

# Without the argument "1" the program waits for "Go": nothing ran.
kill -0 "$app_pid" 2>/dev/null || fail "the program ended without being asked"
[[ ! -d "$work/root/boot/home/people" ]] || fail "the program converted without waiting for Go"
echo "converter smoke test passed"
