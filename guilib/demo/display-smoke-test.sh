#!/usr/bin/env bash
# Smoke test of the toolkit on a real display: runs tessaline-gallery on the
# SDL2 display of a virtual X server, checks that the toolkit drew a full
# picture (frames, text, tiles: many colours, the window's size), that a
# screenshot of the window shows exactly those pixels, and that a click on
# a pad presses it, after which the gallery quits by itself. Waits are bounded polls,
# never fixed sleeps. Exits 77 (skipped) only when Xvfb cannot start.
set -uo pipefail

gallery=${1:?usage: display-smoke-test.sh GALLERY WORKDIR}
work=${2:?usage: display-smoke-test.sh GALLERY WORKDIR}
rm -rf "$work" && mkdir -p "$work/root"

source "$(dirname "$0")/../../tools/testing/xvfb-session.sh"
require_tools "gallery smoke test" Xvfb xdotool import compare identify
start_xvfb "gallery smoke test" "$work"

# The gallery's exit status counts, so a sanitizer build must not fail it
# for what the system libraries SDL loads (D-Bus, some already unloaded at
# exit) keep until the end; the toolkit's own leaks are the unit tests' job.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# Default toolkit settings: a fresh, empty root.
VANDORAL_ROOT="$work/root" VANDORAL_DISPLAY=sdl \
  "$gallery" --report --smoke --png "$work/drawn.png" >"$work/gallery.log" 2>&1 &
app_pid=$!
ready() { grep -q '^ready ' "$work/gallery.log"; }
poll 60 ready || fail "the gallery never drew its window"

# What the toolkit drew: the whole window (resized once by the gallery),
# with frames, text and coloured tiles rather than one plain fill.
read -r _ width height < <(grep '^ready ' "$work/gallery.log" | head -n1)
[[ -s "$work/drawn.png" ]] || fail "no picture of the drawn window"
size=$(identify -format '%w %h' "$work/drawn.png")
[[ "$size" == "$width $height" ]] || fail "the drawn picture is $size, the window $width $height"
colours=$(identify -format '%k' "$work/drawn.png")
((colours >= 16)) || fail "the drawn window has only $colours colours"

find_window() {
  window=$(xdotool search --onlyvisible --name '^Tessaline gallery$' 2>/dev/null | head -n1)
  [[ -n "$window" ]]
}
poll 30 find_window || fail "no gallery window on $DISPLAY"

# The screen shows what the toolkit drew (it may reach it a little later).
matches() {
  import -display "$DISPLAY" -window "$window" "$work/screen.png" 2>/dev/null || return 1
  local diff
  diff=$(compare -metric AE -alpha off "$work/screen.png" "$work/drawn.png" null: 2>&1) || true
  echo "$diff" >"$work/difference"
  [[ "$diff" == "0" ]]
}
if ! poll 30 matches; then
  compare -alpha off "$work/screen.png" "$work/drawn.png" "$work/difference.png" 2>/dev/null
  fail "the screen differs from the drawn window in $(cat "$work/difference") pixels"
fi

# A click on the first pad travels from the X server through the toolkit's
# container to the pad, which tells the application; the gallery then quits
# by itself. A window that was just mapped may not take input yet: click
# again until the press is reported.
read -r _ _ pad_x pad_y < <(grep '^pad First ' "$work/gallery.log" | head -n1)
[[ -n "$pad_y" ]] || fail "the gallery did not say where its first pad is"
click_arrives() {
  xdotool mousemove --window "$window" "$pad_x" "$pad_y" click 1
  poll 2 grep -qx 'Pressed First' "$work/gallery.log"
}
poll 30 click_arrives || fail "the click on the first pad did not press it"
gone() { ! kill -0 "$app_pid" 2>/dev/null; }
poll 30 gone || fail "the gallery did not quit after the press"
wait "$app_pid"
status=$?
app_pid=""
((status == 0)) || fail "the gallery ended with status $status"
grep -qx quit "$work/gallery.log" || fail "the gallery did not report quitting"
echo "gallery smoke test: the window on $DISPLAY shows the drawn gallery; a click pressed its pad"
