#!/usr/bin/env bash
# Smoke test of the toolkit on a real display: runs tessaline-gallery on the
# SDL2 display of a virtual X server, checks that the toolkit drew a full
# picture (frames, text, tiles: many colours, the window's size), that a
# screenshot of the window shows exactly those pixels, that collapsing and
# opening the details leave the window equal to a fresh one and the screen
# equal to the window, that after a click on a tab F2 (a real X key event)
# shows the second page on the screen, that a help bubble opens over a pad
# below and right of the pointer and closes when the pointer moves, and
# that a click on a pad presses it, after which the gallery quits by
# itself. Waits are bounded polls, never fixed sleeps. Exits 77 (skipped)
# only when Xvfb cannot start.
set -uo pipefail

gallery=${1:?usage: display-smoke-test.sh GALLERY WORKDIR}
work=${2:?usage: display-smoke-test.sh GALLERY WORKDIR}
rm -rf "$work" && mkdir -p "$work/root"

source "$(dirname "$0")/../../tools/testing/xvfb-session.sh"
prepare_session "gallery smoke test" Xvfb xdotool import compare identify
start_xvfb "gallery smoke test" "$work"

# Default toolkit settings: a fresh, empty root. The gallery's own time
# limit stays beyond the check's: on a busy machine the check takes minutes,
# and it ends the gallery itself however it ends.
VANDORAL_ROOT="$work/root" VANDORAL_DISPLAY=sdl \
  "$gallery" --report --smoke --smoke-seconds 600 --png "$work/drawn.png" >"$work/gallery.log" 2>&1 &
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

# Collapsing and opening the details: the gallery compares its window with
# a new one of the same layout, and the screen shows the window.
read -r _ details_x details_y < <(grep '^details [0-9]' "$work/gallery.log" | head -n1)
[[ -n "$details_y" ]] || fail "the gallery did not say where its details expander is"
for state in closed open; do
  xdotool mousemove --window "$window" "$details_x" "$details_y" click 1
  poll 20 grep -q "^details $state " "$work/gallery.log" || fail "the details did not become $state"
  grep -qx "details $state same" "$work/gallery.log" ||
    fail "after the details became $state: $(grep "^details $state " "$work/gallery.log")"
  if ! poll 30 matches; then
    compare -alpha off "$work/screen.png" "$work/drawn.png" "$work/difference-$state.png" 2>/dev/null
    fail "with the details $state the screen differs from the window in $(cat "$work/difference") pixels"
  fi
done

# Real X key events reach the toolkit: a click on the first tab gives the
# tab group the focus, and F2 then shows the second page, on the screen too.
read -r _ tab_x tab_y < <(grep '^tab0 ' "$work/gallery.log" | head -n1)
[[ -n "$tab_y" ]] || fail "the gallery did not say where its first tab is"
cp "$work/drawn.png" "$work/first-page.png"
xdotool mousemove --window "$window" "$tab_x" "$tab_y" click 1
f2_switches() {
  xdotool key F2
  poll 1 grep -qx 'tab 1' "$work/gallery.log"
}
# A key sent before the click arrived goes to no tab: send it again (each
# try waits a second, so this gives up after about half a minute).
poll 3 f2_switches || fail "F2 after a click on the first tab did not show the second page"
if ! poll 30 matches; then
  compare -alpha off "$work/screen.png" "$work/drawn.png" "$work/difference-f2.png" 2>/dev/null
  fail "with the second page shown the screen differs from the window in $(cat "$work/difference") pixels"
fi
changed=$(compare -metric AE -alpha off "$work/first-page.png" "$work/drawn.png" null: 2>&1) || true
[[ "$changed" != "0" ]] || fail "the window looks the same after F2"

# A help bubble opens while the pointer rests on the first pad, below and
# right of the pointer, and closes when the pointer moves.
read -r _ _ pad_x pad_y < <(grep '^pad First ' "$work/gallery.log" | head -n1)
[[ -n "$pad_y" ]] || fail "the gallery did not say where its first pad is"
bubble_shown() { xdotool search --onlyvisible --name '^BubbleHelp$' >/dev/null 2>&1; }
bubble_gone() { ! bubble_shown; }
xdotool mousemove --window "$window" "$pad_x" "$pad_y"
poll 30 bubble_shown || fail "no help bubble over the first pad"
eval "$(xdotool getmouselocation --shell)"
pointer_x=$X pointer_y=$Y
bubble=$(xdotool search --onlyvisible --name '^BubbleHelp$' | head -n1)
eval "$(xdotool getwindowgeometry --shell "$bubble")"
((X > pointer_x && Y > pointer_y)) ||
  fail "the bubble at $X,$Y is not below and right of the pointer at $pointer_x,$pointer_y"
xdotool mousemove_relative 3 0
poll 30 bubble_gone || fail "the help bubble did not close when the pointer moved"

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
