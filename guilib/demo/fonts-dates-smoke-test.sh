#!/usr/bin/env bash
# Smoke test of the "Fonts and dates" gallery page on a real display: runs
# tessaline-gallery on that page on the SDL2 display of a virtual X server.
# A screenshot of the window equals the page as the gallery drew it
# headless (--tab N --png F), and dragging the splitter bar between the two
# panes with real X input moves the boundary. Waits are bounded polls, never
# fixed sleeps. Exits 77 (skipped) only when Xvfb cannot start.
set -uo pipefail

gallery=${1:?usage: fonts-dates-smoke-test.sh GALLERY WORKDIR}
work=${2:?usage: fonts-dates-smoke-test.sh GALLERY WORKDIR}
# The page's place among the gallery's tabs.
tab=11
rm -rf "$work" && mkdir -p "$work/root" "$work/headless-root"

source "$(dirname "$0")/../../tools/testing/xvfb-session.sh"
require_tools "fonts and dates smoke test" Xvfb xdotool import compare convert
start_xvfb "fonts and dates smoke test" "$work"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# The page drawn headless, without any display.
VANDORAL_ROOT="$work/headless-root" VANDORAL_DISPLAY=headless \
  "$gallery" --tab "$tab" --report --smoke --smoke-seconds 5 --png "$work/headless.png" \
  >"$work/headless.log" 2>&1
[[ -s "$work/headless.png" ]] || fail "the gallery drew no headless picture of the page"

VANDORAL_ROOT="$work/root" VANDORAL_DISPLAY=sdl \
  "$gallery" --tab "$tab" --report --smoke --smoke-seconds 600 --png "$work/drawn.png" \
  >"$work/gallery.log" 2>&1 &
app_pid=$!
ready() { grep -q '^ready ' "$work/gallery.log"; }
poll 60 ready || fail "the gallery never drew its window"
poll 30 find_named "Tessaline gallery" || fail "no gallery window on $DISPLAY"
window=$found

# The screen shows the page as drawn headless.
if ! poll 30 same_as_drawn "$window" "$work/headless.png"; then
  compare -alpha off "$work/screen.png" "$work/headless.png" "$work/difference.png" 2>/dev/null
  fail "the page on the screen differs from its headless drawing in $(cat "$work/difference") pixels"
fi

# The splitter: its colour at its middle before the drag; after a drag of
# 60 pixels to the right and the release it is there (give or take the
# rounding of the panes' weights) and gone from where it was.
read -r _ bar_x bar_y < <(grep '^splitter ' "$work/gallery.log" | head -n1)
[[ -n "${bar_y:-}" ]] || fail "the gallery reported no splitter on the page"
pixel() { convert "$work/screen.png" -format "%[pixel:p{$1,$2}]" info: 2>/dev/null; }
bar_colour=$(pixel "$bar_x" "$bar_y")
[[ "$bar_colour" != "$(pixel $((bar_x - 6)) "$bar_y")" ]] || fail "the splitter is not drawn at $bar_x $bar_y"
target=$((bar_x + 60))
xdotool mousemove --window "$window" "$bar_x" "$bar_y" mousedown 1
for step in 10 20 30 40 50 60; do
  xdotool mousemove --window "$window" $((bar_x + step)) "$bar_y"
done
# The bar follows while the button is held: it has left its place.
left_place() {
  import -display "$DISPLAY" -window "$window" "$work/screen.png" 2>/dev/null || return 1
  [[ "$(pixel "$bar_x" "$bar_y")" != "$bar_colour" ]]
}
poll 30 left_place || fail "dragging the splitter did not move it"
xdotool mouseup 1
moved() {
  import -display "$DISPLAY" -window "$window" "$work/screen.png" 2>/dev/null || return 1
  [[ "$(pixel "$bar_x" "$bar_y")" != "$bar_colour" ]] || return 1
  convert "$work/screen.png" -crop "9x1+$((target - 4))+$bar_y" +repage txt:- 2>/dev/null |
    grep -qF "$bar_colour"
}
poll 30 moved || fail "the boundary is not near $target after the splitter was dragged there"
echo "fonts and dates smoke test: the page on $DISPLAY shows what was drawn headless, and the splitter drags"
